/*
 * Runs a device's sync while the backend refuses, drops or hangs chosen requests, or while the
 * local database closes during a push, and checks that pending rows are neither lost nor stored
 * twice. PendingWork writes four linked local rows and later reports the pending operation of
 * each, which the tests compare with what the backend holds. Controller runs the device's engine
 * through a SyncScheduler and keeps the outcome that the scheduler publishes. The first test walks
 * a table of faults, running once with the fault and once without it. The second calls the engine
 * directly, restarts the device and syncs again.
 */
#include "sync_test_support.h"

#include "services/local_db/local_row_records.h"
#include "services/sync/sync_scheduler.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::localPatient;
using test::newId;
using test::SyncDevice;

// Given to the devices of the fault table, so that a request left hanging ends after 1.5 seconds
// instead of stalling the test.
constexpr std::chrono::milliseconds requestDeadline { 1500 };

/// The pending rows of one device: a patient with a visit, an appointment and a medicine.
struct PendingWork
{
    QString patientId;
    QString mobile;
    QString visitId;
    QString appointmentId;
    QString medicineId;

    // The patient is built and written first because the visit and the appointment carry its id.
    // The ids are kept so that the same rows can be looked up after a run, on the device and on
    // the backend.
    static PendingWork writeOn(AppDatabase &db, const QString &clinicId)
    {
        const DateTime at = local_rows::storedTime(Clock::system().now());
        PendingWork work;
        // Partly taken from a fresh id, so that a backend search by mobile finds this patient and
        // not those of other cases.
        work.mobile = u"0301"_s + newId().left(7);
        auto patient = localPatient(clinicId, u"Faisal"_s, work.mobile, at);
        work.patientId = patient.id.value().value();
        await(db.upsertRow(db.patientsTable(), patient));
        auto visit = VisitsTableCompanion::insert({ .id = newId(),
            .clinicId = clinicId,
            .patientId = work.patientId,
            .visitDate = at,
            .createdAt = at,
            .updatedAt = at });
        visit.diagnosis = u"Fever"_s;
        visit.localOp = u"insert"_s;
        work.visitId = visit.id.value().value();
        await(db.upsertRow(db.visitsTable(), visit));
        auto appointment = AppointmentsTableCompanion::insert({ .id = newId(),
            .clinicId = clinicId,
            .patientId = work.patientId,
            .scheduledAt = at.addSecs(86400),
            .createdAt = at,
            .updatedAt = at });
        appointment.localOp = u"insert"_s;
        work.appointmentId = appointment.id.value().value();
        await(db.upsertRow(db.appointmentsTable(), appointment));
        auto medicine = MedicinesTableCompanion::insert({ .id = newId(),
            .clinicId = clinicId,
            .medicineName = u"Amoxil"_s,
            .createdAt = at,
            .updatedAt = at });
        medicine.stockQuantity = 40;
        medicine.localOp = u"insert"_s;
        work.medicineId = medicine.id.value().value();
        await(db.upsertRow(db.medicinesTable(), medicine));
        return work;
    }

    /// Backend table and local pending operation of each row.
    [[nodiscard]] QList<std::pair<QString, QString>> pendingOn(AppDatabase &db) const
    {
        // The "missing" value keeps a row that vanished from the device apart from one whose push
        // is done, which reads "none".
        const auto opOf = [](const auto &row) { return row ? row->localOp : u"missing"_s; };
        return {
            { u"patients"_s, opOf(test::rowOf(db, db.patientsTable(), patientId)) },
            { u"visits"_s, opOf(test::rowOf(db, db.visitsTable(), visitId)) },
            { u"appointments"_s, opOf(test::rowOf(db, db.appointmentsTable(), appointmentId)) },
            { u"medicines"_s, opOf(test::rowOf(db, db.medicinesTable(), medicineId)) },
        };
    }

    // A name other than the first three falls through to the medicine, so a table added to
    // pendingOn needs a branch here too.
    [[nodiscard]] QString idIn(const QString &table) const
    {
        if (table == u"patients"_s)
            return patientId;
        if (table == u"visits"_s)
            return visitId;
        return table == u"appointments"_s ? appointmentId : medicineId;
    }
};

qsizetype backendRows(
    SupabaseClient &client, const QString &table, const QString &column, const QString &value)
{
    return await(client.from(table).select().eq(column, value).get()).toArray().size();
}

/// The scheduler over a device's engine, with the device's user signed in and no trigger but
/// the explicit request.
struct Controller
{
    explicit Controller(SyncDevice &device)
        : scheduler({ .profile =
                            [&device] {
                                return std::optional(UserProfile(
                                    { .id = device.account.userId, .clinicId = device.account.clinicId }));
                            },
                        .engine =
                            [&device] {
                                // The two functions below hold a plain pointer, so the device must
                                // keep this engine alive for as long as the scheduler may call
                                // them.
                                SyncService *engine = device.engine.get();
                                return SyncEngine {
                                    .syncAll = [engine](QString clinic,
                                                   QString user) { return engine->syncAll(clinic, user); },
                                    .lastErrors = [engine] { return engine->lastErrors(); },
                                };
                            },
                        .isOnlineNow = {},
                        .makeTimer = {},
                        .startupSettled = {} },
            nullptr)
    {
        // The handler writes into this object through `this`, so run() can return the result as a
        // plain bool once the awaited run is over.
        QObject::connect(
            &scheduler, &SyncScheduler::runFinished, &scheduler, [this](const SyncRunOutcome &outcome) {
                published = outcome.failures;
                failed = outcome.failed;
            });
    }

    /// Whether the run failed.
    bool run()
    {
        await(scheduler.runNow());
        return failed;
    }

    // Has one entry for each recorded error, in the order published, so two failed rows of one
    // table would name it twice.
    [[nodiscard]] QStringList failedTables() const
    {
        QStringList tables;
        for (const SyncError &error : published)
            tables.append(error.table());
        return tables;
    }

    // Replaced as a whole by each finished run, so errors of an earlier run don't linger.
    QList<SyncError> published;
    bool failed = false;
    // Declared last so that it is destroyed first, while the fields its handler writes to still
    // exist.
    SyncScheduler scheduler;
};

// The two expectations are separate because a refused push is recorded under its table while the
// run still completes, whereas a broken pull fails the run and names no table. A push that hangs
// does both.
struct FaultCase
{
    const char *name;
    QJsonObject fault;
    bool runFails;
    QStringList failedTables;
};

class SyncFaults : public test::StandInSyncTest
{
};

TEST_F(SyncFaults, RunRecordsOrFailsLosesNoPendingRowAndRecoversOnceTheFaultIsGone)
{
    const FaultCase cases[] = {
        { "visits upserts refused", { { "table"_L1, u"visits"_s }, { "method"_L1, u"POST"_s } }, false,
            { u"visits"_s } },
        { "connection lost after the backend stored the patient",
            { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "kind"_L1, u"drop"_s },
                { "executed"_L1, true }, { "times"_L1, 1 } },
            false, { u"patients"_s } },
        { "connection dropped in the middle of a pull answer",
            { { "table"_L1, u"medicines"_s }, { "method"_L1, u"GET"_s }, { "kind"_L1, u"drop"_s } }, true,
            {} },
        { "a push never answered: the run ends rather than wait again for every row",
            { { "table"_L1, u"appointments"_s }, { "method"_L1, u"POST"_s }, { "kind"_L1, u"hang"_s } }, true,
            { u"appointments"_s } },
        { "a pull never answered",
            { { "table"_L1, u"visits"_s }, { "method"_L1, u"GET"_s }, { "kind"_L1, u"hang"_s } }, true, {} },
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so no pending row or error carries over from the previous
        // fault.
        SyncDevice device(*standIn, u"Rehana"_s, u"Fault Clinic"_s, {}, requestDeadline);
        AppDatabase &db = *device.db;
        const PendingWork work = PendingWork::writeOn(db, device.account.clinicId);
        fault(device, c.fault);
        Controller controller(device);

        EXPECT_EQ(controller.run(), c.runFails);
        EXPECT_EQ(controller.failedTables(), c.failedTables);
        const auto afterFault = work.pendingOn(db);
        clearFaults(device);

        // Every row either reached the backend or is still pending.
        for (const auto &[table, op] : afterFault) {
            SCOPED_TRACE(table.toStdString());
            ASSERT_NE(op, u"missing"_s);
            // Only "none" claims that the backend has the row. A row still pending proves nothing
            // either way: with the connection lost after storing, the patient is on the backend
            // and yet waits here.
            if (op == u"none"_s) {
                EXPECT_EQ(backendRows(*device.client, table, u"id"_s, work.idIn(table)), 1);
            }
        }
        EXPECT_FALSE(controller.run());
        EXPECT_TRUE(controller.published.isEmpty());
        for (const auto &[table, op] : work.pendingOn(db)) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_EQ(op, u"none"_s);
            EXPECT_EQ(backendRows(*device.client, table, u"id"_s, work.idIn(table)), 1);
        }
        // Counted by mobile rather than id, so a repeated push that stored a second patient under
        // another id would show as 2.
        EXPECT_EQ(backendRows(*device.client, u"patients"_s, u"mobile"_s, work.mobile), 1);
        EXPECT_FALSE(await(db.getPatientById(work.patientId, device.account.clinicId))
                         ->patientNumber.value_or(QString())
                         .isEmpty());
    }
}

TEST_F(SyncFaults, CrashBetweenAPushAndItsWriteBackRepushesWithoutADuplicate)
{
    SyncDevice device(*standIn, u"Naveed"_s, u"Crash Clinic"_s);
    const PendingWork work = PendingWork::writeOn(*device.db, device.account.clinicId);

    // The program ends while the patient's upsert is on its way: the backend stores the row,
    // the local database is gone before the answer is written back.
    std::optional<QCoro::Task<void>> closing;
    // Closes the database at the first patients POST only; `closing` stays set afterwards, so
    // later requests don't start a second close.
    const auto connection = QObject::connect(
        device.client.get(), &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
            if (request.method == "POST" && request.url.path() == u"/rest/v1/patients"_s && !closing)
                closing = device.db->close();
        });
    EXPECT_THROW(device.sync(), std::exception);
    QObject::disconnect(connection);
    // A run that ended by an exception must not leave the engine marked as running.
    EXPECT_FALSE(device.engine->running());
    const QCborArray stored
        = await(device.client->from(u"patients"_s).select().eq(u"mobile"_s, work.mobile).get()).toArray();
    ASSERT_EQ(stored.size(), 1);
    // Kept to show below that the repeated push leaves the patient with the number given the first
    // time.
    const QString number = stored.first().toMap().value(u"patient_number"_s).toString();

    device.restart();
    AppDatabase &db = *device.db;
    // The backend has the row already, but the device never recorded the answer, so it still
    // counts as pending.
    EXPECT_EQ(test::pendingRows(db, db.patientsTable(), device.account.clinicId).size(), 1);
    device.sync();
    EXPECT_TRUE(device.engine->lastErrors().isEmpty());
    for (const auto &[table, op] : work.pendingOn(db))
        EXPECT_EQ(op, u"none"_s) << table.toStdString();
    EXPECT_EQ(backendRows(*device.client, u"patients"_s, u"mobile"_s, work.mobile), 1);
    EXPECT_EQ(await(db.getPatientById(work.patientId, device.account.clinicId))->patientNumber, number);
    // One POST from the interrupted run and one from the run after the restart, which shows that
    // the row really was sent again.
    EXPECT_EQ(device.requestsTo("POST", u"patients"_s), 2);
}

} // namespace
} // namespace tovira
