/*
 * Runs a database from the test fixture through its local write paths and checks what each leaves
 * in the stored rows. Rows are seeded by upserts with a chosen localOp, changed by one call, then
 * read back and compared, so localOp is the state that links most of the tests. Every database
 * call is asynchronous and goes through test::await, which finishes it before the next step reads
 * the result. Time comes from the fixture's f.now, which tests move by hand to make timestamps and
 * generated ids predictable.
 */
#include "sql_test_database.h"

#include "services/local_db/pending_changes_count.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Seeded rows carry this instant as createdAt and updatedAt. A row whose updatedAt later equals
// f.now was therefore stamped by the change under test.
const DateTime earlier = DateTime::fromSecondsSinceEpoch(1'700'000'000);

// The localOp is stored exactly as given, so a test can start a row in any state without going
// through the writes that normally lead there.
AppointmentsTableCompanion appointment(const QString &id, const QString &clinic, const QString &localOp)
{
    auto changes = AppointmentsTableCompanion::insert({ .id = id,
        .clinicId = clinic,
        .patientId = u"p1"_s,
        .scheduledAt = earlier,
        .createdAt = earlier,
        .updatedAt = earlier });
    changes.localOp = localOp;
    return changes;
}

MedicinesTableCompanion medicine(const QString &id, const QString &clinic, const QString &localOp)
{
    auto changes = MedicinesTableCompanion::insert({ .id = id,
        .clinicId = clinic,
        .medicineName = u"Panadol"_s,
        .createdAt = earlier,
        .updatedAt = earlier });
    changes.localOp = localOp;
    // The status and stock checks below compare against this 10, so changing it means changing
    // them too.
    changes.stockQuantity = 10;
    return changes;
}

class PendingProtocol : public ::testing::Test
{
protected:
    /// The stored row with that id, of any clinic.
    template<class Table>
    std::optional<typename Table::Data> stored(const Table &table, const QString &id)
    {
        // Filters by id alone, with no clinic condition. An absent row gives an empty optional, so
        // callers that dereference the result must have stored the row first.
        return test::await(db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull());
    }

    // Must stay declared before db: members are initialised in declaration order, and db binds to
    // the database that f owns.
    test::QueriesFixture f;
    AppDatabase &db = *f.db;
};

TEST_F(PendingProtocol, EveryWriteKindMovesLocalOpByTheTransitionTable)
{
    // WholeRowEdit and WriteBack are the same upsert and differ only in the localOp they pass,
    // "update" or "none". The other three call dedicated methods that work out the new localOp
    // themselves.
    enum class Write { WholeRowEdit, StatusChange, ActiveChange, StockChange, WriteBack };
    const QStringList starts
        = { u"none"_s, u"insert"_s, u"update"_s, u"update_status"_s, u"stock_pending"_s };
    struct Case
    {
        Write write;
        // Needs as many entries as `starts`, because both lists are read with the same index.
        QStringList expected; // by starting value, in the order of `starts`
    };
    // Status and active changes only turn "none" into "update_status" and keep a marker that is
    // already pending: from "insert" the row stays "insert". A stock change gives "stock_pending"
    // from every start, and an upsert overwrites the marker with its own value.
    const QList<Case> cases = {
        { Write::WholeRowEdit, { u"update"_s, u"update"_s, u"update"_s, u"update"_s, u"update"_s } },
        { Write::StatusChange,
            { u"update_status"_s, u"insert"_s, u"update"_s, u"update_status"_s, u"stock_pending"_s } },
        { Write::ActiveChange,
            { u"update_status"_s, u"insert"_s, u"update"_s, u"update_status"_s, u"stock_pending"_s } },
        { Write::StockChange,
            { u"stock_pending"_s, u"stock_pending"_s, u"stock_pending"_s, u"stock_pending"_s,
                u"stock_pending"_s } },
        { Write::WriteBack, { u"none"_s, u"none"_s, u"none"_s, u"none"_s, u"none"_s } },
    };
    int n = 0;
    for (const Case &c : cases) {
        for (qsizetype i = 0; i < starts.size(); ++i) {
            // The counter runs on across cases, so the 5 writes times 5 starts use ids row-1 to
            // row-25 and no combination inherits a row from an earlier one. StatusChange from
            // "insert", for example, is row-7.
            const QString id = u"row-"_s + QString::number(++n);
            SCOPED_TRACE(
                QString(u"write "_s + QString::number(int(c.write)) + u" from "_s + starts[i]).toStdString());
            test::await(db.upsertRow(db.appointmentsTable(), appointment(id, u"c1"_s, starts[i])));
            test::await(db.upsertRow(db.medicinesTable(), medicine(id, u"c1"_s, starts[i])));
            // Moving the clock after seeding separates the change from the seed and from the
            // previous round, so the updatedAt checks cannot pass on an old stamp.
            f.now = f.now.addSecs(60);
            QString actual;
            switch (c.write) {
            case Write::WholeRowEdit:
            case Write::WriteBack: {
                auto edit = appointment(id, u"c1"_s, c.write == Write::WriteBack ? u"none"_s : u"update"_s);
                edit.reason = u"edited"_s;
                test::await(db.upsertRow(db.appointmentsTable(), edit));
                actual = stored(db.appointmentsTable(), id)->localOp;
                break;
            }
            case Write::StatusChange: {
                test::await(db.setAppointmentStatus(id, u"checked_in"_s));
                const auto row = stored(db.appointmentsTable(), id);
                EXPECT_EQ(row->status, u"checked_in"_s);
                EXPECT_EQ(row->updatedAt, f.now);
                // The status change must leave the other columns alone; scheduledAt stands in for
                // them.
                EXPECT_EQ(row->scheduledAt, earlier);
                actual = row->localOp;
                break;
            }
            case Write::ActiveChange: {
                test::await(db.setMedicineActive(id, false));
                const auto row = test::await(db.getMedicineById(id));
                EXPECT_FALSE(row->isActive);
                EXPECT_EQ(row->stockQuantity, 10);
                actual = row->localOp;
                break;
            }
            case Write::StockChange: {
                // The second argument is not subtracted: the stock is 10 before the call and still
                // 10 after it, where a subtraction would give 0.
                test::await(db.decrementMedicineStock(id, 10));
                const auto row = test::await(db.getMedicineById(id));
                EXPECT_EQ(row->stockQuantity, 10);
                EXPECT_EQ(row->updatedAt, f.now);
                actual = row->localOp;
                break;
            }
            }
            EXPECT_EQ(actual, c.expected[i]);
        }
    }

    // Changes of a missing id touch nothing and raise nothing.
    test::await(db.setAppointmentStatus(u"missing"_s, u"cancelled"_s));
    test::await(db.setDoctorActive(u"missing"_s, false));
    test::await(db.decrementMedicineStock(u"missing"_s, 0));
    EXPECT_FALSE(stored(db.appointmentsTable(), u"missing"_s));
    // A null localOp is treated like "none", so a partial change still marks the row as pending.
    EXPECT_EQ(AppDatabase::_nextPartialOp(std::nullopt), u"update_status"_s);
}

TEST_F(PendingProtocol, PendingRowsAndLookupsFollowTheClinicScoping)
{
    test::await(db.upsertRow(db.appointmentsTable(), appointment(u"a1"_s, u"A"_s, u"insert"_s)));
    test::await(db.upsertRow(db.appointmentsTable(), appointment(u"a2"_s, u"B"_s, u"update"_s)));
    test::await(db.upsertRow(db.appointmentsTable(), appointment(u"a3"_s, u"A"_s, u"none"_s)));
    test::await(db.upsertRow(db.appointmentsTable(), appointment(u"a4"_s, u"A"_s, u"update_status"_s)));
    test::await(db.upsertRow(db.medicinesTable(), medicine(u"m1"_s, u"B"_s, u"insert"_s)));
    test::await(db.upsertRow(
        db.patientsTable(), test::patientRow(u"p1"_s, u"B"_s, u"Sana Iqbal"_s, u"0300"_s, earlier)));

    // Generic over the table, so appointments and medicines go through the same
    // pendingRowsOfClinic condition. Ordering by id makes the list comparisons independent of
    // storage order.
    const auto pendingIds = [&](const auto &table, const QString &clinic) {
        QStringList ids;
        for (const auto &row :
            test::await(db.select(table).where(pendingRowsOfClinic(table, clinic)).orderBy(table.id()).get()))
            ids.append(row.id);
        return ids;
    };
    // Of the three rows in clinic A, a3 drops out because its localOp is "none", while a4 counts
    // although only its status is pending.
    EXPECT_EQ(pendingIds(db.appointmentsTable(), u"A"_s), QStringList({ u"a1"_s, u"a4"_s }));
    EXPECT_EQ(pendingIds(db.appointmentsTable(), u"B"_s), QStringList({ u"a2"_s }));
    EXPECT_TRUE(pendingIds(db.medicinesTable(), u"A"_s).isEmpty());
    EXPECT_EQ(pendingIds(db.medicinesTable(), u"B"_s), QStringList({ u"m1"_s }));

    // The patient lookup takes a clinic and finds nothing under the wrong one; the medicine lookup
    // takes just the id and finds a row of clinic B.
    EXPECT_TRUE(test::await(db.getPatientById(u"p1"_s, u"B"_s)));
    EXPECT_FALSE(test::await(db.getPatientById(u"p1"_s, u"A"_s)));
    EXPECT_TRUE(test::await(db.getMedicineById(u"m1"_s)));
}

TEST_F(PendingProtocol, WaitingLabFilesAreTakenFromEveryClinicWhateverTheirLocalOp)
{
    const auto report = [&](const QString &id, const QString &clinic) {
        auto changes = test::cachedLabReport(id, clinic, u"/cache/"_s + id, earlier);
        // A report waits for upload while it has a local file but no stored path, so the path is
        // set to null explicitly.
        changes.filePath = std::nullopt;
        return changes;
    };
    test::await(db.upsertRow(db.labReportsTable(), report(u"l1"_s, u"A"_s)));
    test::await(db.upsertRow(db.labReportsTable(), report(u"l2"_s, u"B"_s)));
    EXPECT_EQ(test::await(db.getPendingLabReportFiles()).size(), 2);
    EXPECT_TRUE(test::await(db.getLabReportByIdUnscoped(u"l2"_s)));

    // Only filePath is filled in. That alone takes l1 off the waiting list, even though this
    // update does not clear its local path.
    LabReportsTableCompanion uploaded;
    uploaded.filePath = u"clinic/l1/file.pdf"_s;
    test::await(
        db.updateRows(db.labReportsTable(), columnEquals(db.labReportsTable().id(), u"l1"_s), uploaded));
    const auto waiting = test::await(db.getPendingLabReportFiles());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting.first().id, u"l2"_s);
}

TEST_F(PendingProtocol, DiscardRemovesOnlyThatPrescriptionAndItsLines)
{
    // The lambda captures by reference and suspends at each co_await. This works because
    // test::await does not return until the transaction has finished.
    test::await(db.transaction([&]() -> QCoro::Task<> {
        // A named list: temporaries of a range-for do not survive a suspension reliably.
        const QStringList prescriptions = { u"r1"_s, u"r2"_s };
        for (const QString &prescription : prescriptions) {
            const auto header = PrescriptionsTableCompanion::insert({ .id = prescription,
                .clinicId = u"c1"_s,
                .visitId = u"v1"_s,
                .patientId = u"p1"_s,
                .prescriptionDate = earlier,
                .createdAt = earlier });
            co_await db.upsertRow(db.prescriptionsTable(), header);
            for (int line = 0; line < 3; ++line) {
                const auto item = PrescriptionItemsTableCompanion::insert(
                    { .id = prescription + u'-' + QString::number(line),
                        .clinicId = u"c1"_s,
                        .prescriptionId = prescription,
                        .medicineNameSnapshot = u"Panadol"_s,
                        .createdAt = earlier });
                co_await db.upsertRow(db.prescriptionItemsTable(), item);
            }
        }
    }));
    test::await(db.discardLocalPrescription(u"r1"_s));
    EXPECT_FALSE(stored(db.prescriptionsTable(), u"r1"_s));
    EXPECT_TRUE(stored(db.prescriptionsTable(), u"r2"_s));
    // Read without a filter, so leftover lines of r1 would show up: 2 prescriptions with 3 lines
    // each make 6, and 3 must remain.
    const auto lines = test::await(db.select(db.prescriptionItemsTable()).get());
    ASSERT_EQ(lines.size(), 3);
    for (const auto &line : lines)
        EXPECT_EQ(line.prescriptionId, u"r2"_s);
}

TEST_F(PendingProtocol, ConflictLogWatermarksAndCaches)
{
    test::await(db.logConflict(u"patients"_s, u"p1"_s, u"{}"_s, u"{}"_s, u"remote_won"_s));
    // The conflict id ends in the clock's microseconds, so one microsecond is enough to give the
    // second entry for the same row its own id.
    f.now = f.now.addMicroseconds(1);
    test::await(db.logConflict(u"patients"_s, u"p1"_s, u"{}"_s, u"{}"_s, u"remote_won"_s));
    const auto log
        = test::await(db.select(db.syncConflictsTable()).orderBy(db.syncConflictsTable().id()).get());
    ASSERT_EQ(log.size(), 2);
    const QString micros = QString::number(f.now.microsecondsSinceEpoch());
    EXPECT_EQ(log[1].id, u"patients-p1-"_s + micros);
    EXPECT_EQ(log[0].id, u"patients-p1-"_s + QString::number(f.now.microsecondsSinceEpoch() - 1));
    // The clock has not moved since the second entry, so this call builds the same id and the
    // insert fails instead of replacing the logged conflict.
    EXPECT_THROW(
        test::await(db.logConflict(u"patients"_s, u"p1"_s, u"{}"_s, u"{}"_s, u"remote_won"_s)), SqlError);

    EXPECT_FALSE(test::await(db.getLastPulledAt(u"visits"_s)));
    // Two writes for one table name must leave one row holding the later value; a name never set
    // reads back as empty.
    test::await(db.setLastPulledAt(u"visits"_s, earlier.addMicroseconds(750'000)));
    test::await(db.setLastPulledAt(u"visits"_s, earlier.addSecs(5)));
    EXPECT_EQ(test::await(db.getLastPulledAt(u"visits"_s)), earlier.addSecs(5));
    EXPECT_EQ(test::await(db.select(db.syncMetaTable()).get()).size(), 1);

    auto clinic = ClinicsCacheTableCompanion::insert(
        { .id = u"c1"_s, .name = u"City Clinic"_s, .inviteCode = u"X1"_s });
    clinic.lastSuccessfulSyncAt = earlier;
    test::await(db.cacheClinic(clinic));
    // This companion leaves lastSuccessfulSyncAt unset, so caching the clinic again renames it but
    // keeps the sync time already stored.
    test::await(db.cacheClinic(
        ClinicsCacheTableCompanion::insert({ .id = u"c1"_s, .name = u"Renamed"_s, .inviteCode = u"X2"_s })));
    const auto cached = test::await(db.getCachedClinic(u"c1"_s));
    EXPECT_EQ(cached->name, u"Renamed"_s);
    EXPECT_EQ(cached->lastSuccessfulSyncAt, earlier);
    test::await(db.cacheClinic(
        ClinicsCacheTableCompanion::insert({ .id = u"c2"_s, .name = u"New"_s, .inviteCode = u"X3"_s })));
    // A newly cached clinic starts without a sync time and does not pick up the one from c1.
    EXPECT_FALSE(test::await(db.getCachedClinic(u"c2"_s))->lastSuccessfulSyncAt);

    // A companion with no values is rejected with an exception, which test::await passes on to the
    // caller.
    EXPECT_THROW(test::await(db.cacheProfile(ProfilesCacheTableCompanion {})), IntegrityError);
    EXPECT_FALSE(test::await(db.getCachedProfile(u"u1"_s)));
}

} // namespace
} // namespace tovira
