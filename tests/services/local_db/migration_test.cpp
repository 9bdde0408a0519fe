/*
 * Builds database files in the shape of older, newer or partly filled schema versions, opens them
 * through AppDatabase and inspects the result over a raw connection. tablesAtVersion says which
 * tables and columns a version had, and createWithOneRow turns each into SQL with one minimal row.
 * The current table descriptions are the source for the old shapes as well as for the expected
 * ones, so only the differences are written out here. The database object is closed before the raw
 * connection reads the file.
 */
#include "services/local_db/app_database.h"
#include "services/local_db/platform/raw_sqlite_connection.h"

#include "database_file_support.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

// Shared by both sides: SetUp puts it in the store for AppDatabase, and the raw connections use it
// to write and read the same file.
const QString key = u"migration-test-key_aaaaaaaaaaaaaaaaaaaaaaaa="_s;

/// A table as a file of an older schema version holds it.
struct OldTable
{
    // Not owned: it points into the AppDatabase that was passed in, which has to outlive this
    // entry.
    const TableDescription *table;
    QStringList missingColumns;
};

/// The tables of a file at schema version `version` (1 to 8), with the columns they had then.
std::vector<OldTable> tablesAtVersion(const AppDatabase &db, int version)
{
    // Both item tables gained line_seq in version 9, so every version handled here lacks it.
    const QStringList lineOrderBefore9 = version < 9 ? QStringList { u"line_seq"_s } : QStringList {};
    // The order matters to FailedUpgradeLeavesTheFileAsItWasAndFailsEveryQuery, which reaches the
    // visits table as element 1. Version 1 has these six tables; the blocks below bring version 2
    // to nine, version 3 to thirteen and version 8 to seventeen.
    std::vector<OldTable> tables { { &db.patientsTable(), {} },
        { &db.visitsTable(), version < 7 ? QStringList { u"visit_type"_s } : QStringList {} },
        { &db.syncMetaTable(), {} }, { &db.syncConflictsTable(), {} }, { &db.profilesCacheTable(), {} },
        { &db.clinicsCacheTable(), {} } };
    if (version >= 2) {
        const QStringList stock = { u"stock_quantity"_s, u"low_stock_threshold"_s, u"unit"_s };
        // At version 5 the medicines table lacks the three stock columns; at version 6 it has them
        // all.
        tables.push_back({ &db.medicinesTable(), version < 6 ? stock : QStringList {} });
        tables.push_back({ &db.prescriptionsTable(), {} });
        tables.push_back({ &db.prescriptionItemsTable(), lineOrderBefore9 });
    }
    if (version >= 3) {
        // The casts give the braced list a single element type, which the range loop needs to
        // deduce it.
        for (const TableDescription *table : { static_cast<const TableDescription *>(&db.appointmentsTable()),
                 static_cast<const TableDescription *>(&db.invoicesTable()),
                 static_cast<const TableDescription *>(&db.labReportsTable()) })
            tables.push_back({ table, {} });
        tables.push_back({ &db.invoiceItemsTable(), lineOrderBefore9 });
    }
    if (version >= 4)
        tables.push_back({ &db.doctorsTable(), {} });
    if (version >= 5)
        tables.push_back({ &db.expensesTable(), {} });
    if (version >= 6)
        tables.push_back({ &db.medicineDispensesTable(), {} });
    if (version >= 8)
        tables.push_back({ &db.sentPushesTable(), {} });
    return tables;
}

// Keeps the declared order and drops the columns the old version did not have yet.
std::vector<const ColumnDescription *> oldColumns(const OldTable &old)
{
    std::vector<const ColumnDescription *> columns;
    for (const ColumnDescription &column : old.table->columns()) {
        if (!old.missingColumns.contains(column.name()))
            columns.push_back(&column);
    }
    return columns;
}

/// Creates the table in its old shape and adds one row carrying only the required values.
void createWithOneRow(RawSqliteConnection &file, const OldTable &old)
{
    QStringList definitions;
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const ColumnDescription *column : oldColumns(old)) {
        definitions.append(column->definition());
        // An optional column is part of the table but not of the insert, so its value is null or
        // whatever default its definition carries.
        if (!column->isRequiredOnInsert())
            continue;
        // names, marks and values grow together, so each placeholder has its bound value at the
        // same position.
        names.append(column->quotedName());
        marks.append(u"?"_s);
        switch (column->kind()) {
        case ColumnKind::Text:
            // The text names its column: full_name gets "value of full_name".
            values.append(QString(u"value of "_s + column->name()));
            break;
        case ColumnKind::Real:
            values.append(12.5);
            break;
        default:
            values.append(qint64(1));
        }
    }
    // This local name hides the file-level encryption key. Only the first primary key column goes
    // into the constraint.
    const QString key = old.table->primaryKey().front().quotedName();
    file.execute(u"CREATE TABLE \"%1\" (%2, PRIMARY KEY (%3));"_s.arg(
        old.table->actualTableName(), definitions.join(u", "_s), key));
    (void)file.query(u"INSERT INTO \"%1\" (%2) VALUES (%3)"_s.arg(
                         old.table->actualTableName(), names.join(u", "_s), marks.join(u", "_s)),
        values);
}

// Used where order must not count: SQLite appends a column added to an existing table, so an
// upgraded table can list its columns in another order than its description.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

QSet<QString> declaredColumns(const TableDescription &table)
{
    QSet<QString> names;
    for (const ColumnDescription &column : table.columns())
        names.insert(column.name());
    return names;
}

// The query has to return at least one row. Counts and totals do so even on an empty table; a
// plain column select needs a table known to hold a row.
QVariant scalar(RawSqliteConnection &file, const QString &sql)
{
    return file.query(sql).first().first();
}

// Opens the database and gives the SQL error as text, or "no error" so that a comparison prints
// something readable. Exceptions of other types pass through and fail the test.
QString schemaError(AppDatabase &database)
{
    try {
        await(database.openedConnection());
    } catch (const SqlError &error) {
        return error.message();
    }
    return u"no error"_s;
}

class Migration : public test::DatabaseFolderTest
{
public:
    void SetUp() override { store->setEntry(DatabaseEncryptionService::keyEntry, key); }

    /// An encrypted file at the version, holding the given tables in their old shapes.
    void writeEncryptedFile(int version, const std::vector<OldTable> &tables)
    {
        // The key is set before any other statement, since the first access to the file already
        // needs it to encrypt the pages.
        RawSqliteConnection file = RawSqliteConnection::open(databasePath());
        file.execute(u"PRAGMA key = '%1';"_s.arg(key));
        for (const OldTable &old : tables)
            createWithOneRow(file, old);
        // Written by hand, because this number is what tells AppDatabase which upgrade path the
        // file needs.
        file.execute(u"PRAGMA user_version = %1;"_s.arg(version));
    }

    // Serves the tests as a source of table descriptions and is not opened by them. The OldTable
    // pointers lead into it, so it lives as long as the fixture.
    AppDatabase descriptions { store, folder, Clock::system() };
};

TEST_F(Migration, UnencryptedFileOfEachOlderVersionConvertsKeepsItsRowsAndUpgrades)
{
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(version);
        // Each version gets its own folder, so no file from an earlier round can influence the
        // next.
        QTemporaryDir documents;
        const QString path = QDir(documents.path()).filePath(AppDatabase::fileName);
        const std::vector<OldTable> old = tablesAtVersion(descriptions, version);
        {
            // No key is set on this connection, so the file is plain SQLite and opening it has to
            // convert it as well as upgrade it.
            RawSqliteConnection file = RawSqliteConnection::open(path);
            file.execute(u"BEGIN;"_s);
            for (const OldTable &table : old)
                createWithOneRow(file, table);
            file.execute(u"PRAGMA user_version = %1;"_s.arg(version));
            file.execute(u"COMMIT;"_s);
        }

        AppDatabase database(store, std::make_shared<FixedDocumentsFolder>(documents.path()), Clock::system());
        await(database.openedConnection());
        await(database.close());
        // The conversion works with further files; after closing, only the database itself may
        // remain.
        EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList { AppDatabase::fileName });

        RawSqliteConnection file = test::openRaw(path, key);
        EXPECT_EQ(test::userVersionOf(file), 10);
        EXPECT_EQ(toSet(test::tableNamesOf(file)).size(), 17);
        for (const TableDescription *table : descriptions.allSchemaEntities()) {
            SCOPED_TRACE(table->actualTableName().toStdString());
            EXPECT_EQ(toSet(test::columnNamesOf(file, table->actualTableName())), declaredColumns(*table));
            const bool existed = std::any_of(old.cbegin(), old.cend(), [table](const OldTable &o) {
                return o.table->actualTableName() == table->actualTableName();
            });
            // Tables the old file had keep their single row and the added ones are empty: from
            // version 3, patients_table holds 1 and doctors_table 0.
            EXPECT_EQ(scalar(file, u"SELECT count(*) FROM \"%1\""_s.arg(table->actualTableName())).toInt(),
                existed ? 1 : 0);
        }
        // Null for every starting version: below 7 the upgrade adds the column, and from 7 on the
        // insert left it out as optional.
        EXPECT_TRUE(scalar(file, u"SELECT \"visit_type\" FROM \"visits_table\""_s).isNull());
        // The day counts hold the rows the file had.
        const auto counted = [&](const QString &figure) {
            // TOTAL adds up the days and gives 0 instead of null when the figure has no rows, so a
            // table missing from the old file counts as 0.
            return scalar(
                file, u"SELECT TOTAL(\"rows\") FROM \"figure_days\" WHERE \"figure\" = '%1'"_s.arg(figure))
                .toInt();
        };
        EXPECT_EQ(counted(u"patients"_s), 1);
        EXPECT_EQ(counted(u"visits"_s), 1);
        EXPECT_EQ(counted(u"prescriptions"_s), version >= 2 ? 1 : 0);
        EXPECT_EQ(counted(u"appointments"_s), version >= 3 ? 1 : 0);
        if (version >= 2) {
            const auto medicine
                = file.query(
                          u"SELECT \"stock_quantity\", \"low_stock_threshold\", \"unit\" FROM \"medicines_table\""_s)
                      .first();
            // Expected from versions 6 to 8 too, where the column already existed: the insert
            // leaves it out and its default supplies the 0.
            EXPECT_EQ(medicine.value(u"stock_quantity"_s).toLongLong(), 0);
            EXPECT_TRUE(medicine.value(u"low_stock_threshold"_s).isNull());
            EXPECT_TRUE(medicine.value(u"unit"_s).isNull());
            // Lines stored before the server numbered them have no number.
            EXPECT_TRUE(scalar(file, u"SELECT \"line_seq\" FROM \"prescription_items_table\""_s).isNull());
        }
        if (version >= 3) {
            EXPECT_TRUE(scalar(file, u"SELECT \"line_seq\" FROM \"invoice_items_table\""_s).isNull());
        }
    }
}

TEST_F(Migration, VersionAboveTenKeepsItsTablesGainsTheirIndexesAndBecomesTen)
{
    // The number is higher than the current 10 and the file holds one table, so whatever else
    // turns up afterwards was added by opening it.
    writeEncryptedFile(11, { { &descriptions.patientsTable(), {} } });
    auto database = makeDatabase();
    await(database->openedConnection());
    await(database->close());

    RawSqliteConnection file = test::openRaw(databasePath(), key);
    // The missing tables are not created for such a file; only the indexes of the table it has are
    // added.
    EXPECT_EQ(test::tableNamesOf(file), QStringList { u"patients_table"_s });
    EXPECT_EQ(test::indexNamesOf(file),
        (QStringList { u"patients_table_clinic_created"_s, u"patients_table_cnic"_s,
            u"patients_table_mobile"_s, u"patients_table_pending"_s }));
    EXPECT_EQ(test::userVersionOf(file), 10);
}

TEST_F(Migration, FileThatRefusesAnIndexStillOpens)
{
    // A later version's patients table without the column an index orders by.
    writeEncryptedFile(11, { { &descriptions.patientsTable(), { u"created_at"_s } } });
    auto database = makeDatabase();
    // The index on created_at cannot be built, yet opening reports no error and the version is
    // still set to 10.
    EXPECT_EQ(schemaError(*database), u"no error"_s);
    EXPECT_EQ(database->state(), AppDatabase::State::Open);
    await(database->close());

    RawSqliteConnection file = test::openRaw(databasePath(), key);
    EXPECT_EQ(test::userVersionOf(file), 10);
    EXPECT_EQ(scalar(file, u"SELECT count(*) FROM \"patients_table\""_s).toInt(), 1);
}

TEST_F(Migration, VersionZeroWithSomeTablesKeepsThemAndCreatesTheRest)
{
    // SQLite reports version 0 for a new file as well, so the number alone does not show that
    // tables already exist.
    writeEncryptedFile(0,
        { { &descriptions.visitsTable(), {} }, { &descriptions.doctorsTable(), { u"specialization"_s } } });
    auto database = makeDatabase();
    await(database->openedConnection());
    await(database->close());

    RawSqliteConnection file = test::openRaw(databasePath(), key);
    EXPECT_EQ(test::userVersionOf(file), 10);
    EXPECT_EQ(toSet(test::tableNamesOf(file)).size(), 17);
    EXPECT_EQ(scalar(file, u"SELECT count(*) FROM \"visits_table\""_s).toInt(), 1);
    // A table that was already there is kept in its own shape: it is neither recreated nor given
    // the column it lacks.
    EXPECT_FALSE(test::columnNamesOf(file, u"doctors_table"_s).contains(u"specialization"_s));
}

TEST_F(Migration, FailedUpgradeLeavesTheFileAsItWasAndFailsEveryQuery)
{
    // A file at version 5 whose visits table already has the column the last step adds: the
    // steps before it must not stay half done.
    std::vector<OldTable> tables = tablesAtVersion(descriptions, 5);
    // Element 1 is the visits table. At version 5 it would lack visit_type; with the list cleared,
    // createWithOneRow includes the column and adding it later collides.
    tables[1].missingColumns.clear();
    writeEncryptedFile(5, tables);

    // The second start meets the same untouched file, so it has to fail with the same error
    // instead of continuing from a half-upgraded state.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto database = makeDatabase();
        const QString error = schemaError(*database);
        EXPECT_EQ(error, u"duplicate column name: visit_type"_s);
        // Asking the same object again gives the first error once more, not a connection to a file
        // with an old schema.
        EXPECT_EQ(schemaError(*database), error);
        EXPECT_EQ(database->state(), AppDatabase::State::SchemaFailed);
        await(database->close());

        RawSqliteConnection file = test::openRaw(databasePath(), key);
        EXPECT_EQ(test::userVersionOf(file), 5);
        // The stock columns and the dispenses table belong to version 6, visit_type to version 7.
        // Their absence shows that the earlier step was undone together with the one that failed.
        EXPECT_FALSE(test::columnNamesOf(file, u"medicines_table"_s).contains(u"stock_quantity"_s));
        EXPECT_FALSE(test::tableNamesOf(file).contains(u"medicine_dispenses_table"_s));
    }
}

} // namespace
} // namespace tovira
