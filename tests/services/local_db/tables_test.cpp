#include "services/local_db/record_columns.h"
#include "sql_test_database.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// The backend's tables as its migrations leave them: each column's name and type, in order of
// creation. Enough of the SQL is read for the migrations as written: `create table public.x (`
// with one column or constraint a line, and `alter table public.x add column`.
using BackendTables = QMap<QString, QMap<QString, QString>>;

BackendTables backendTables()
{
    BackendTables tables;
    QDir folder(QStringLiteral(TOVIRA_SOURCE_DIR "/backend/schema/migrations"));
    const QStringList files = folder.entryList({ u"*.sql"_s }, QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << folder.path().toStdString();
    static const QRegularExpression created(uR"(^create table public\.(\w+) \($)"_s);
    static const QRegularExpression added(
        uR"(^alter table public\.(\w+) add column (?:if not exists )?(\w+) (\w+))"_s);
    static const QRegularExpression dropped(
        uR"(^alter table public\.(\w+) drop column (?:if exists )?(\w+))"_s);
    static const QRegularExpression constraint(uR"(^(unique|foreign|constraint|primary key|check)\b)"_s);
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QString creating;
        for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            line = line.trimmed();
            if (line.endsWith(u','))
                line.chop(1);
            if (!creating.isEmpty()) {
                if (line.startsWith(u')'))
                    creating.clear();
                else if (!line.isEmpty() && !line.startsWith(u"--"_s) && !constraint.match(line).hasMatch())
                    tables[creating].insert(
                        line.section(u' ', 0, 0), line.section(u' ', 1, 1).section(u'(', 0, 0));
            } else if (const auto table = created.match(line); table.hasMatch()) {
                creating = table.captured(1);
            } else if (const auto column = added.match(line); column.hasMatch()) {
                tables[column.captured(1)].insert(column.captured(2), column.captured(3));
            } else if (const auto gone = dropped.match(line); gone.hasMatch()) {
                tables[gone.captured(1)].remove(gone.captured(2));
            }
        }
    }
    return tables;
}

// One column of a local record table as its declaration gives it.
struct DeclaredColumn
{
    QString sqlName;
    ColumnKind kind;
    bool bound = false; // carries a record field; otherwise kept on this device only
    QString recordKey {}; // the record's JSON key of the field it carries
    QString rule {}; // how a push sends it; empty for a local column
};

// One record table: its columns, and the keys of the record's JSON list in its order.
struct DeclaredTable
{
    QString backendName;
    QList<DeclaredColumn> columns;
    QStringList jsonKeys;
};

// Where a field lies in its struct, so that the bindings' and the JSON list's fields can be matched.
template<class Fields, class F>
qsizetype offsetIn(F Fields::*field)
{
    static const Fields fields {};
    return reinterpret_cast<const char *>(&(fields.*field)) - reinterpret_cast<const char *>(&fields);
}

// The record's JSON keys, by the offset of their field.
struct JsonKeys
{
    QMap<qsizetype, QString> byOffset;
};

template<class Record>
DeclaredTable declaredTable(const JsonKeys &keys)
{
    using Table = typename RecordColumns<Record>::Table;
    DeclaredTable table { Table().actualTableName().chopped(6), {}, keys.byOffset.values() };
    for (const ColumnSpec &spec : Table::Columns::specs())
        table.columns.append(DeclaredColumn { .sqlName = spec.sqlName, .kind = spec.kind });
    record_mapping::forEachBound<Record>([&]<class B>(B) {
        DeclaredColumn &column = table.columns[qsizetype(B::index)];
        column.bound = true;
        column.recordKey = keys.byOffset.value(offsetIn(B::binding.field));
        column.rule = decltype(B::binding.rule)::name.toString();
    });
    return table;
}

// The record's JSON keys, from its declared list.
template<class Record>
JsonKeys jsonKeysOf()
{
    JsonKeys keys;
    std::apply(
        [&](const auto &...entry) { (keys.byOffset.insert(offsetIn(entry.field), entry.key.toString()), ...); },
        Record::jsonFields);
    return keys;
}

template<class Record>
DeclaredTable declaredTableOf()
{
    return declaredTable<Record>(jsonKeysOf<Record>());
}

const QList<DeclaredTable> recordTables = {
    declaredTableOf<Patient>(),
    declaredTableOf<Visit>(),
    declaredTableOf<Medicine>(),
    declaredTableOf<Doctor>(),
    declaredTableOf<Expense>(),
    declaredTableOf<Prescription>(),
    declaredTableOf<PrescriptionItem>(),
    declaredTableOf<MedicineDispense>(),
    declaredTableOf<Appointment>(),
    declaredTableOf<Invoice>(),
    declaredTableOf<InvoiceItem>(),
    declaredTableOf<LabReport>(),
};

// The backend key a column travels under: the record's JSON key of the field it carries, else
// its own name.
QString backendKeyOf(const DeclaredColumn &column)
{
    return column.bound ? column.recordKey : column.sqlName;
}

// The backend types a local kind is sent as and read from. A time sent as wall-clock text needs a
// column without a zone, one sent in UTC a column with one, and a date alone a date column.
bool kindsAgree(const DeclaredColumn &column, const QString &backendType)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return backendType == u"text"_s || backendType == u"uuid"_s;
    case ColumnKind::Integer:
        return backendType == u"integer"_s || backendType == u"bigint"_s;
    case ColumnKind::Real:
        return backendType == u"numeric"_s;
    case ColumnKind::Boolean:
        return backendType == u"boolean"_s;
    case ColumnKind::DateTime:
        if (column.rule == u"isoTime"_s)
            return backendType == u"timestamp"_s;
        if (column.rule == u"utcTime"_s)
            return backendType == u"timestamptz"_s;
        if (column.rule == u"dateOrNull"_s)
            return backendType == u"date"_s;
        return backendType == u"timestamptz"_s || backendType == u"timestamp"_s || backendType == u"date"_s;
    }
    return false;
}

// Every column a record table carries to and from the backend is a backend column of an agreeing
// type, and every backend column is one the table carries or keeps (the clinic, the author), so
// that a column added on one side alone fails here rather than at the first push.
TEST(Tables, RecordTablesMatchTheBackendMigrations)
{
    const BackendTables backend = backendTables();
    ASSERT_EQ(recordTables.size(), 12);
    for (const DeclaredTable &table : recordTables) {
        SCOPED_TRACE(table.backendName.toStdString());
        ASSERT_TRUE(backend.contains(table.backendName));
        const QMap<QString, QString> &remote = backend[table.backendName];
        QSet<QString> local;
        for (const DeclaredColumn &column : table.columns) {
            const QString key = backendKeyOf(column);
            local.insert(key);
            if (!column.bound && !remote.contains(key))
                continue; // kept on this device only
            ASSERT_TRUE(remote.contains(key)) << key.toStdString() << " is not a backend column";
            EXPECT_TRUE(kindsAgree(column, remote[key]))
                << key.toStdString() << ": local " << int(column.kind) << " " << column.rule.toStdString()
                << ", backend " << remote[key].toStdString();
        }
        for (const QString &key : table.jsonKeys)
            EXPECT_TRUE(remote.contains(key)) << "the pull reads " << key.toStdString();
        for (const QString &key : remote.keys()) {
            // An appointment's author is sent as the signed-in user and never kept on this device.
            if (table.backendName == u"appointments"_s && key == u"created_by"_s)
                continue;
            EXPECT_TRUE(local.contains(key)) << key.toStdString() << " has no local column";
        }
    }
}

// The local tables are made in this order, every one under its name and key.
TEST(Tables, CreatedInOrderUnderTheirNamesAndKeys)
{
    const QList<std::pair<QString, QStringList>> expected = {
        { u"patients_table"_s, { u"id"_s } },
        { u"visits_table"_s, { u"id"_s } },
        { u"medicines_table"_s, { u"id"_s } },
        { u"prescriptions_table"_s, { u"id"_s } },
        { u"prescription_items_table"_s, { u"id"_s } },
        { u"appointments_table"_s, { u"id"_s } },
        { u"invoices_table"_s, { u"id"_s } },
        { u"invoice_items_table"_s, { u"id"_s } },
        { u"lab_reports_table"_s, { u"id"_s } },
        { u"sync_meta_table"_s, { u"entity_table"_s } },
        { u"sync_conflicts_table"_s, { u"id"_s } },
        { u"profiles_cache_table"_s, { u"id"_s } },
        { u"clinics_cache_table"_s, { u"id"_s } },
        { u"doctors_table"_s, { u"id"_s } },
        { u"expenses_table"_s, { u"id"_s } },
        { u"medicine_dispenses_table"_s, { u"id"_s } },
        { u"sent_pushes_table"_s, { u"entity_table"_s, u"entity_id"_s, u"sent_content"_s } },
    };
    test::SqlTestDatabase db;
    const auto tables = db.allSchemaEntities();
    ASSERT_EQ(tables.size(), size_t(expected.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const auto &[name, primaryKey] = expected.at(qsizetype(i));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(tables[i]->actualTableName(), name);
        QStringList key;
        for (const ColumnDescription &column : tables[i]->primaryKey())
            key.append(column.name());
        EXPECT_EQ(key, primaryKey);
        EXPECT_TRUE(tables[i]->createTableStatement().endsWith(
            u", PRIMARY KEY (\""_s + primaryKey.join(u"\", \""_s) + u"\"));"_s));
    }
}

TEST(Tables, CheckConstraintRefusesOtherThanZeroOrOne)
{
    test::SqlTestDatabase db;
    EXPECT_THROW(
        db.connection().run(
            uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
                         "updated_at") VALUES ('d', 'c', 'n', 2, 0, 0))"_s),
        SqlError);
    EXPECT_NO_THROW(db.connection().run(
        uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
            "updated_at") VALUES ('d', 'c', 'n', 0, 0, 0))"_s));
}

TEST(Tables, AddColumnStatementUsesTheColumnDefinition)
{
    test::SqlTestDatabase db;
    EXPECT_EQ(db.medicinesTable().addColumnStatement(u"stock_quantity"),
        uR"(ALTER TABLE "medicines_table" ADD COLUMN "stock_quantity" INTEGER NOT NULL DEFAULT 0;)"_s);
    EXPECT_EQ(db.visitsTable().addColumnStatement(u"visit_type"),
        uR"(ALTER TABLE "visits_table" ADD COLUMN "visit_type" TEXT NULL;)"_s);
}

} // namespace
} // namespace tovira
