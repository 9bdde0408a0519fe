/*
 * Checks how rows travel between companions, the database and data objects. A companion column is
 * absent, present with a value, or present as null, and insert, upsert and update each treat these
 * states by their own rules. Other tests cover how times are stored and compared, how raw values
 * convert on reading, and how text forms, equality, hashes, table aliases and left joins behave.
 * The local time zone is set before each test and reset afterwards.
 */
#include "services/local_db/sql/select_query.h"
#include "sql_test_database.h"

#include "core/utils/local_time_zone.h"

#include <QCoroTask>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime created = DateTime::fromSecondsSinceEpoch(1'700'000'000);

// Fills the columns a patient insert requires and leaves the optional ones absent, so a test
// assigns only the values it is about.
PatientsTableCompanion patient(const QString &id)
{
    return test::patientRow(id, u"c1"_s, u"Amina Khan"_s, u"0300"_s, created);
}

// Gives nullopt when no row has the id. It works for any table description that has a Data type
// and an id() column.
template<class Table>
std::optional<typename Table::Data> byId(test::SqlTestDatabase &db, const Table &table, const QString &id)
{
    return test::await(SelectQuery(&db, table).where(columnEquals(table.id(), id)).getSingleOrNull());
}

class SqlRows : public ::testing::Test
{
protected:
    // Times are read back as local time, so a fixed zone keeps the results independent of the
    // machine. The setting lives outside the fixture, which is why TearDown has to reset it.
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Asia/Karachi")); }
    void TearDown() override { LocalTimeZone::reset(); }
    test::SqlTestDatabase db;
};

TEST_F(SqlRows, InsertWithOnlyRequiredValuesReadsBackTheDefaults)
{
    // isActive, stockQuantity and localOp are left absent here, so the values checked below are
    // the column defaults.
    test::await(db.insertRow(db.medicinesTable(),
        MedicinesTableCompanion::insert({ .id = u"m1"_s,
            .clinicId = u"c1"_s,
            .medicineName = u"Panadol"_s,
            .createdAt = created,
            .updatedAt = created })));
    const auto medicine = byId(db, db.medicinesTable(), u"m1"_s);
    ASSERT_TRUE(medicine);
    EXPECT_TRUE(medicine->isActive);
    EXPECT_EQ(medicine->stockQuantity, 0);
    EXPECT_EQ(medicine->localOp, u"none"_s);
    // Nullable columns without a default come back as an empty optional, so "not set" stays
    // distinct from zero or empty text.
    EXPECT_FALSE(medicine->lowStockThreshold);
    EXPECT_FALSE(medicine->unit);
    EXPECT_FALSE(medicine->deviceId);

    test::await(db.insertRow(db.invoiceItemsTable(),
        InvoiceItemsTableCompanion::insert({ .id = u"i1"_s,
            .clinicId = u"c1"_s,
            .invoiceId = u"v1"_s,
            .itemName = u"Fee"_s,
            .createdAt = created })));
    const auto item = byId(db, db.invoiceItemsTable(), u"i1"_s);
    ASSERT_TRUE(item);
    // The default quantity of an invoice item is 1, unlike a medicine's stock, which starts at 0.
    EXPECT_EQ(item->quantity, 1);
    EXPECT_EQ(item->unitPrice, 0.0);

    // With no row of this id yet, an upsert inserts and fills in the defaults just as insertRow
    // does.
    test::await(db.upsertRow(db.profilesCacheTable(),
        ProfilesCacheTableCompanion::insert({ .id = u"u1"_s,
            .fullName = u"A"_s,
            .email = u"a@x"_s,
            .role = u"doctor"_s,
            .clinicId = u"c1"_s,
            .cachedAt = created })));
    const auto profile = byId(db, db.profilesCacheTable(), u"u1"_s);
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->isActive);
    EXPECT_FALSE(profile->darkMode);
    EXPECT_TRUE(profile->notificationsEnabled);
}

TEST_F(SqlRows, IntegrityFailuresNameTheFieldsAndWriteNothing)
{
    // The one row that must come through all the refused writes unchanged; two of the cases aim at
    // its id.
    test::await(db.insertRow(db.patientsTable(), patient(u"p1"_s)));
    const QString notNullable
        = u"This column is not nullable and doesn't have a default value. Null fields thus can't be inserted."_s;
    const QString required = u"This value was required, but isn't present"_s;

    // A default applies only to an absent column. localOp is present as null here, so it is
    // refused although the column has a default.
    auto nullLocalOp = patient(u"p2"_s);
    nullLocalOp.localOp = std::nullopt;
    // An upsert is checked as if it might insert, so the missing required columns are refused even
    // though p1 exists. The null cnic is allowed and therefore has no line in the expected
    // message.
    PatientsTableCompanion partial;
    partial.id = u"p1"_s;
    partial.fullName = u"Renamed"_s;
    partial.cnic = std::nullopt;
    auto nullName = partial;
    nullName.fullName = std::nullopt;

    struct Case
    {
        const char *name;
        PatientsTableCompanion changes;
        bool upsert;
        // The expected lines follow the order of the columns and name every failing one, so the
        // check must not stop at the first problem.
        QStringList lines;
    };
    const QList<Case> cases = {
        { "present null in a column with a default", nullLocalOp, false, { u"localOp: "_s + notNullable } },
        { "upsert of an existing row without the required columns", partial, true,
            { u"clinicId: "_s + required, u"mobile: "_s + required, u"createdAt: "_s + required,
                u"updatedAt: "_s + required } },
        { "present null and missing columns together", nullName, true,
            { u"clinicId: "_s + required, u"fullName: "_s + notNullable, u"mobile: "_s + required,
                u"createdAt: "_s + required, u"updatedAt: "_s + required } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The message quotes the companion's own text form, then gives one bullet line for each
        // problem; the last line ends with a line break too.
        QString expected = u"Sorry, "_s + c.changes.toString() + u" cannot be used for that because: \n"_s;
        for (const QString &line : c.lines)
            expected += u"\u2022 "_s + line + u'\n';
        // The exact message is compared, which needs the caught object; EXPECT_THROW would check
        // only the type.
        try {
            if (c.upsert)
                test::await(db.upsertRow(db.patientsTable(), c.changes));
            else
                test::await(db.insertRow(db.patientsTable(), c.changes));
            // Reached only when the write did not throw.
            ADD_FAILURE() << "the write was accepted";
        } catch (const IntegrityError &error) {
            EXPECT_EQ(error.message(), expected);
        }
    }
    const auto rows = test::await(SelectQuery(&db, db.patientsTable()).get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().fullName, u"Amina Khan"_s);
}

TEST_F(SqlRows, UpdateWithoutRequiredColumnsPassesButRefusesPresentNull)
{
    test::await(db.insertRow(db.patientsTable(), patient(u"p1"_s)));
    // In an update an absent column means "leave as it is", so one value is enough and the result
    // is the number of rows changed.
    PatientsTableCompanion changes;
    changes.fullName = u"Renamed"_s;
    EXPECT_EQ(test::await(
                  db.updateRows(db.patientsTable(), columnEquals(db.patientsTable().id(), u"p1"_s), changes)),
        1);
    // fullName is still present from the update above; the null in a required column refuses the
    // whole write, and the stored mobile stays.
    changes.mobile = std::nullopt;
    EXPECT_THROW(test::await(db.updateRows(db.patientsTable(), {}, changes)), IntegrityError);
    EXPECT_EQ(byId(db, db.patientsTable(), u"p1"_s)->mobile, u"0300"_s);
}

TEST_F(SqlRows, UpsertKeepsAbsentColumnsAndWritesPresentNull)
{
    auto first = patient(u"p1"_s);
    first.cnic = u"35202"_s;
    first.notes = u"old"_s;
    first.createdBy = u"u1"_s;
    test::await(db.upsertRow(db.patientsTable(), first));

    // A new companion for the same id: notes and createdBy are absent and must keep their stored
    // values, while cnic is present as null and must be cleared.
    auto edit = patient(u"p1"_s);
    edit.fullName = u"Amina K."_s;
    edit.cnic = std::nullopt;
    edit.localOp = u"update"_s;
    test::await(db.upsertRow(db.patientsTable(), edit));

    const auto row = byId(db, db.patientsTable(), u"p1"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fullName, u"Amina K."_s);
    EXPECT_FALSE(row->cnic);
    EXPECT_EQ(row->notes, u"old"_s);
    EXPECT_EQ(row->createdBy, u"u1"_s);
    EXPECT_EQ(row->localOp, u"update"_s);
    // Still one row, so the second upsert updated the first row and did not add another.
    EXPECT_EQ(test::await(SelectQuery(&db, db.patientsTable()).get()).size(), 1);
}

TEST_F(SqlRows, DateTimesKeepTheirMicrosecondsAndReadBackAsLocalTime)
{
    // Writes one time and returns it twice: as the raw database value and as the DateTime the
    // table mapping reads. The id is the same in every call, so the table holds a single patient
    // and the unfiltered SELECT can only find that one.
    const auto stored = [&](const DateTime &value) {
        auto changes = patient(u"p"_s);
        changes.createdAt = value;
        test::await(db.upsertRow(db.patientsTable(), changes));
        SqlValue raw;
        db.connection().forEachRow(uR"(SELECT "created_at" FROM "patients_table")"_s, {},
            [&](const SqlValue *values, int) { raw = values[0]; });
        return std::make_pair(raw, byId(db, db.patientsTable(), u"p"_s)->createdAt);
    };

    // Whole seconds stay integers, as files written before hold them; a fraction is kept to the
    // microsecond, before the epoch and far ahead of today as well.
    const auto [whole, readWhole] = stored(DateTime::fromSecondsSinceEpoch(1'700'000'000));
    EXPECT_EQ(std::get<qint64>(whole), 1'700'000'000);
    EXPECT_EQ(readWhole.microsecondsSinceEpoch(), 1'700'000'000'000'000);
    // The last value is just under 2^33 seconds. A double has 53 significant bits, so there it
    // moves in steps of 2^-20 s, about 0.95 microseconds; the rounding error stays below half a
    // microsecond and the right one is recovered.
    for (const qint64 us : { qint64(1'700'000'000'123'456), qint64(1'700'000'000'000'001),
             qint64(1'700'000'000'999'999), qint64(-500'000), qint64(-400'000'000'250'001),
             qint64(4'102'444'799'999'999), qint64(8'589'934'591'999'999) }) {
        SCOPED_TRACE(us);
        const auto [raw, read] = stored(DateTime::fromMicrosecondsSinceEpoch(us));
        // A fraction changes the stored type from integer to double, so code reading the raw
        // column has to accept both.
        EXPECT_TRUE(std::holds_alternative<double>(raw));
        EXPECT_EQ(read.microsecondsSinceEpoch(), us);
        EXPECT_FALSE(read.isUtc());
    }

    // The UTC flag is not stored: the seconds are the same as for a local time and the value reads
    // back as local. DateTime's == compares the instant, so the two are still equal.
    const DateTime utc = DateTime::fromSecondsSinceEpoch(1'700'000'000, true);
    const auto [utcSeconds, readUtc] = stored(utc);
    EXPECT_EQ(std::get<qint64>(utcSeconds), 1'700'000'000);
    EXPECT_FALSE(readUtc.isUtc());
    EXPECT_EQ(readUtc, utc);

    // Row equality is stricter than DateTime's ==. The two rows hold the same instant, but one
    // holds it as UTC and the other as local time, and they compare as different.
    auto asWritten = *byId(db, db.patientsTable(), u"p"_s);
    const auto asRead = asWritten;
    asWritten.createdAt = utc;
    EXPECT_NE(asWritten, asRead);
}

TEST_F(SqlRows, ComparisonsInTheDatabaseSeeTheFractionOfASecond)
{
    // Two edits of one second, a whole second stored by an earlier version, and bounds between.
    const DateTime second = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    // "whole" is stored as an integer and the other two as doubles, so the comparison has to work
    // across both types. "late" is one microsecond after "early".
    const struct
    {
        QString id;
        DateTime at;
    } rows[] = { { u"whole"_s, second }, { u"early"_s, second.addMicroseconds(265'000) },
        { u"late"_s, second.addMicroseconds(265'001) } };
    for (const auto &row : rows) {
        auto changes = patient(row.id);
        changes.updatedAt = row.at;
        test::await(db.upsertRow(db.patientsTable(), changes));
    }
    // Negating "at most" gives "strictly after", so a row exactly at the bound is left out.
    const auto idsAfter = [&](const DateTime &bound) {
        QStringList ids;
        for (const auto &row : test::await(SelectQuery(&db, db.patientsTable())
                                               .where(!columnAtMost(db.patientsTable().updatedAt(), bound))
                                               .get()))
            ids.append(row.id);
        // The query sets no order, so the ids are sorted here before they are compared.
        ids.sort();
        return ids;
    };
    // Moving the bound forward drops one row at a time: one microsecond before the second all
    // three are later, at the second "whole" goes, and at .265 "early" goes.
    EXPECT_EQ(idsAfter(second.addMicroseconds(-1)), (QStringList { u"early"_s, u"late"_s, u"whole"_s }));
    EXPECT_EQ(idsAfter(second), (QStringList { u"early"_s, u"late"_s }));
    EXPECT_EQ(idsAfter(second.addMicroseconds(265'000)), QStringList { u"late"_s });
}

TEST_F(SqlRows, ReadingConvertsStoredValuesByKind)
{
    // Builds result rows by hand, so value types that a normal write would not store can be
    // tested. The names carry the prefix "t.", the same one passed to map(), which finds its
    // columns by prefix and column name.
    auto columns = std::make_shared<SqlResultColumns>();
    const QList<QString> names = { u"t.entity_table"_s, u"t.last_pulled_at"_s };
    for (int i = 0; i < names.size(); ++i) {
        columns->names.append(names[i]);
        columns->indexByName.insert(names[i], i);
    }
    const SyncMetaTableDescription table(&db);
    // A real number counts as seconds: 12.9 becomes 12,900,000 microseconds.
    const auto fromReal = table.map(SqlRow(columns, { SqlValue(u"visits"_s), SqlValue(12.9) }), u"t"_s);
    EXPECT_EQ(fromReal.lastPulledAt->microsecondsSinceEpoch(), 12'900'000);
    // Types may be crossed: the integer 5 reads as the text "5", and the text "-3" as three
    // seconds before the epoch.
    const auto fromText = table.map(SqlRow(columns, { SqlValue(qint64(5)), SqlValue(u"-3"_s) }), u"t"_s);
    EXPECT_EQ(fromText.entityTable, u"5"_s);
    EXPECT_EQ(fromText.lastPulledAt->microsecondsSinceEpoch(), -3'000'000);
    // NULL is accepted for the nullable time but raises a read error for entity_table, which
    // requires a value.
    EXPECT_FALSE(table.map(SqlRow(columns, { SqlValue(u"x"_s), SqlValue() }), u"t"_s).lastPulledAt);
    EXPECT_THROW((void)table.map(SqlRow(columns, { SqlValue(), SqlValue() }), u"t"_s), SqlReadError);
    // 2^50 seconds is about 1.1e21 microseconds, far beyond a signed 64-bit number, so reading
    // reports an error and does not let the value wrap.
    EXPECT_THROW((void)table.map(SqlRow(columns, { SqlValue(u"x"_s), SqlValue(qint64(1) << 50) }), u"t"_s),
        SqlReadError);

    // Any number other than 0 reads as true, and a real read as an integer is cut towards zero:
    // -2.7 gives -2, not -3.
    EXPECT_TRUE(readBoolean(SqlValue(qint64(2)), u"b"));
    EXPECT_FALSE(readBoolean(SqlValue(qint64(0)), u"b"));
    EXPECT_EQ(readInteger(SqlValue(-2.7), u"i"), -2);
    EXPECT_EQ(readReal(SqlValue(qint64(3)), u"r"), 3.0);
}

TEST_F(SqlRows, TextFormsEqualityAndHash)
{
    const SyncMetaTableData row { u"visits"_s, std::nullopt };
    EXPECT_EQ(row.toString(), u"SyncMetaTableData(entityTable: visits, lastPulledAt: null)"_s);

    SyncMetaTableCompanion changes;
    changes.entityTable = u"visits"_s;
    EXPECT_EQ(changes.toString(),
        u"SyncMetaTableCompanion(entityTable: present(visits), lastPulledAt: absent, rowid: absent)"_s);

    // Absent and present null are different values, just as they have different effects in a
    // write.
    auto withNull = changes;
    withNull.lastPulledAt = std::nullopt;
    EXPECT_NE(changes, withNull);
    // rowid takes no part in equality, so the hash has to ignore it too: equal keys must have
    // equal hashes in a QHash.
    auto withRowid = changes;
    withRowid.rowid = 7;
    EXPECT_EQ(changes, withRowid);
    EXPECT_EQ(qHash(changes), qHash(withRowid));
    EXPECT_EQ(qHash(row), qHash(SyncMetaTableData { u"visits"_s, std::nullopt }));

    // Only present slots become columns. The null lastPulledAt is included as NULL and the absent
    // rowid is not, which makes two.
    const ColumnValues columns = withNull.toColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[1].first, u"last_pulled_at"_s);
    EXPECT_TRUE(isNull(columns[1].second));

    const auto &table = db.syncMetaTable();
    // An alias changes the name that columns are written under, while actualTableName() still
    // gives the real table.
    const auto excluded = table.createAlias(u"excluded"_s);
    EXPECT_EQ(excluded.aliasedName(), u"excluded"_s);
    EXPECT_EQ(excluded.actualTableName(), u"sync_meta_table"_s);
    EXPECT_EQ(excluded.entityTable().tableName(), u"excluded"_s);
    // Equality of descriptions includes the alias but not the object's identity, so two separately
    // made descriptions with the same names are equal.
    EXPECT_FALSE(excluded == table);
    EXPECT_TRUE(excluded == table.createAlias(u"excluded"_s));
    EXPECT_TRUE(table == SyncMetaTableDescription(&db));
    EXPECT_NE(qHash(excluded), qHash(table));
}

TEST_F(SqlRows, LeftJoinWithoutMatchGivesNoJoinedRow)
{
    test::await(db.insertRow(db.patientsTable(), patient(u"p1"_s)));
    // The second appointment refers to a patient that does not exist; the insert is accepted,
    // which leaves a row with nothing to join.
    for (const QString &patientId : { u"p1"_s, u"missing"_s }) {
        test::await(db.insertRow(db.appointmentsTable(),
            AppointmentsTableCompanion::insert({ .id = u"a-"_s + patientId,
                .clinicId = u"c1"_s,
                .patientId = patientId,
                .scheduledAt = created,
                .createdAt = created,
                .updatedAt = created })));
    }
    const auto &appointments = db.appointmentsTable();
    const auto &patients = db.patientsTable();
    const LeftJoinQuery query(&db, appointments, patients, patients.id(), appointments.patientId());
    const auto rows = test::await(query.orderBy(appointments.id()).get());
    ASSERT_EQ(rows.size(), 2);
    // "a-missing" sorts before "a-p1", so the appointment without a patient comes first.
    EXPECT_EQ(rows[0].main.id, u"a-missing"_s);
    // No match gives an empty optional, not a patient with blank fields.
    EXPECT_FALSE(rows[0].joined);
    ASSERT_TRUE(rows[1].joined);
    EXPECT_EQ(rows[1].joined->fullName, u"Amina Khan"_s);

    // The same result read by name under each table's aliased name.
    const auto named = db.connection().select(query.orderBy(appointments.id()).sql(), {});
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(appointments.map(named[1], u"appointments_table"_s).patientId, u"p1"_s);
    EXPECT_EQ(patients.map(named[1], u"patients_table"_s).mobile, u"0300"_s);
}

} // namespace
} // namespace tovira
