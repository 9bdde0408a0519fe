// Two devices of one clinic doing random offline work through the repositories, with runs at
// random moments (and edits landing while a push is in flight). After each run every edit the
// device held must have reached the backend, still be pending or be in the conflict log; after
// the last runs both devices must hold exactly the backend's rows.

#include "sync_test_support.h"

#include "repositories/appointment_repository.h"
#include "repositories/medicine_repository.h"
#include "repositories/patient_repository.h"
#include "repositories/pharmacy_repository.h"
#include "repositories/visit_repository.h"
#include "services/local_db/local_row_records.h"

#include <QJsonArray>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::newId;
using test::rowOf;
using test::SyncDevice;

// Steps shared by both devices, not steps for each. About 14 in 100 are runs, so roughly 36 runs
// fall between the edits.
constexpr int operationCount = 260;

// These names serve as backend table names in requests and as the table part of the keys in
// Worker::awaited, so they must match the backend's spelling.
const QString patientsName = u"patients"_s;
const QString visitsName = u"visits"_s;
const QString appointmentsName = u"appointments"_s;
const QString medicinesName = u"medicines"_s;
const QString dispensesName = u"medicine_dispenses"_s;

/// The values one device's edits gave a row, waiting to be seen on the backend.
struct AwaitedEdit
{
    QString table;
    QString id;
    // Backend column names with the values expected there. Columns the edits did not touch are
    // absent and are not checked.
    QJsonObject fields;
    // Conflict rows the log held for this id at the latest edit. Only a higher count at the check
    // excuses the edit from being on the backend.
    qsizetype conflictsAtEdit = 0;
};

/// One device with the repositories the screens write through, and what it has not yet
/// seen acknowledged.
struct Worker
{
    explicit Worker(std::unique_ptr<SyncDevice> d)
        : device(std::move(d))
        , patients(device->db)
        , visits(device->db)
        , appointments(device->db)
        , medicines(device->db)
        , pharmacy(device->db)
    {
    }

    [[nodiscard]] const QString &clinic() const { return device->account.clinicId; }
    [[nodiscard]] AppDatabase &db() const { return *device->db; }

    // Declared before the repositories because they are built from its database: members are
    // initialised in this order and destroyed in reverse, so the database outlives them.
    std::unique_ptr<SyncDevice> device;
    PatientRepository patients;
    VisitRepository visits;
    AppointmentRepository appointments;
    MedicineRepository medicines;
    PharmacyRepository pharmacy;
    // Keyed by table and id, such as "patients/<id>", so repeated edits of one row share one
    // entry.
    QHash<QString, AwaitedEdit> awaited;
    // Edits started from the request signal, which does not wait for them. sync() drops the tasks
    // once its run is over.
    std::vector<QCoro::Task<Patient>> editsInFlight;
};

template<class Table>
QList<typename Table::Data> rowsOf(AppDatabase &db, Table table, const QString &clinicId)
{
    return await(db.select(table).where(columnEquals(table.clinicId(), clinicId)).get());
}

QString localOpOf(AppDatabase &db, const QString &table, const QString &id)
{
    // A row that is not there gives "missing", which differs from "none", so sync() goes on
    // waiting for it and the check for an empty awaited list at the end fails.
    const auto op = [](const auto &row) { return row ? row->localOp : u"missing"_s; };
    if (table == patientsName)
        return op(rowOf(db, db.patientsTable(), id));
    if (table == visitsName)
        return op(rowOf(db, db.visitsTable(), id));
    if (table == appointmentsName)
        return op(rowOf(db, db.appointmentsTable(), id));
    if (table == medicinesName)
        return op(rowOf(db, db.medicinesTable(), id));
    // Any name not matched above is taken for a dispense; a new table needs its own branch before
    // this line.
    return op(rowOf(db, db.medicineDispensesTable(), id));
}

QHash<QString, qsizetype> conflictsById(AppDatabase &db)
{
    // Counted by entity id alone, without the table. An id with no conflict has no entry, and
    // value() then gives 0.
    QHash<QString, qsizetype> counts;
    for (const auto &row : await(db.select(db.syncConflictsTable()).get()))
        ++counts[row.entityId];
    return counts;
}

QJsonValue orNull(const std::optional<QString> &text)
{
    // A cleared column is expected as JSON null. A column missing from the answer reads as
    // undefined, which does not equal null, so the two are told apart.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

DateTime now()
{
    return Clock::system().now();
}

class SyncConvergence : public test::StandInSyncTest
{
protected:
    void SetUp() override
    {
        StandInSyncTest::SetUp();
        if (IsSkipped())
            return;
        // A seed from the environment repeats the draws of an earlier run; times still come from
        // the system clock. Text that is not a number gives seed 0.
        const QByteArray given = qgetenv("TOVIRA_SYNC_SEED");
        seed = given.isEmpty() ? std::random_device()() : given.toUInt();
        random.seed(seed);
        workers.push_back(std::make_unique<Worker>(
            std::make_unique<SyncDevice>(*standIn, u"Ayesha Khan"_s, u"Random Clinic"_s)));
        // The second device joins the clinic of the first by this code, so the first must exist
        // before it. The mirror device in the test uses the same code.
        invite = test::inviteCodeOf(*workers[0]->device);
        workers.push_back(std::make_unique<Worker>(
            std::make_unique<SyncDevice>(*standIn, u"Omar Raza"_s, QString(), invite)));
        // The handlers keep a reference to their worker. That stays valid because the vector holds
        // pointers, so its growth does not move the workers.
        for (auto &worker : workers)
            watchPushes(*worker);
    }

    // Gives 0 to bound - 1. The bound must be at least 1, as an empty range is not allowed for the
    // distribution; callers check for empty lists first.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    void awaitEdit(Worker &w, const QString &table, const QString &id, const QJsonObject &fields)
    {
        // Later edits are laid over earlier ones. A patient registered and then renamed while
        // unsent keeps the awaited mobile but has the new full_name, since only the last value can
        // be expected on the backend.
        AwaitedEdit &edit = w.awaited[table + u'/' + id];
        edit.table = table;
        edit.id = id;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            edit.fields.insert(it.key(), it.value());
        // Taken anew at each edit, so a conflict logged before this edit does not excuse it.
        edit.conflictsAtEdit = conflictsById(w.db()).value(id);
    }

    // Some patient pushes meet an edit of the same patient while the request is on its way.
    void watchPushes(Worker &w)
    {
        QObject::connect(
            w.device->client.get(), &SupabaseClient::requestStarted, [this, &w](const HttpRequest &r) {
                // The chance is drawn last, so only a patient upsert uses up a random number. The
                // flag is read at each request, which lets the test turn these edits off for the
                // last runs.
                if (!editsWhilePushing || r.method != "POST" || r.url.path() != u"/rest/v1/patients"_s
                    || !chance(25))
                    return;
                const QString id = QJsonDocument::fromJson(r.body).object().value("id"_L1).toString();
                const auto row = rowOf(w.db(), w.db().patientsTable(), id);
                if (!row)
                    return;
                // Starts from the row as it is now and changes the name alone, so other values
                // still awaited for this patient stay true.
                Patient::Fields f = local_rows::toRecord(*row).fields();
                f.fullName = u"In flight %1"_s.arg(++counter);
                // Only started here, not awaited, so the request goes on its way while the edit
                // lands.
                w.editsInFlight.push_back(w.patients.updatePatient(Patient(f), w.clinic()));
                awaitEdit(w, patientsName, id, { { "full_name"_L1, f.fullName } });
            });
    }

    template<class Table>
    std::optional<typename Table::Data> anyRow(Worker &w, Table table)
    {
        const auto rows = rowsOf(w.db(), table, w.clinic());
        // Empty when the clinic has no such row on this device yet; callers then create one, so
        // the step still does some work.
        if (rows.isEmpty())
            return std::nullopt;
        return rows.at(pick(int(rows.size())));
    }

    void registerPatient(Worker &w)
    {
        const DateTime at = now();
        // The counter is padded to nine digits: with counter 7 the mobile is 03000000007. It is
        // shared by both devices, so names and numbers do not repeat.
        Patient::Fields f { .id = newId(),
            .fullName = u"Patient %1"_s.arg(++counter),
            .mobile = u"03%1"_s.arg(counter, 9, 10, QChar(u'0')),
            .createdAt = at,
            .updatedAt = at };
        // Half of the patients lack the field, and then null is what the backend must hold.
        if (chance(50))
            f.allergies = u"Allergy %1"_s.arg(counter);
        if (chance(50))
            f.address = u"Street %1"_s.arg(counter);
        await(w.patients.registerPatient(Patient(f), w.clinic(), w.device->account.userId));
        awaitEdit(w, patientsName, f.id,
            { { "full_name"_L1, f.fullName }, { "mobile"_L1, f.mobile },
                { "allergies"_L1, orNull(f.allergies) }, { "address"_L1, orNull(f.address) } });
    }

    void editPatient(Worker &w, bool clear)
    {
        const auto row = anyRow(w, w.db().patientsTable());
        if (!row)
            return registerPatient(w);
        Patient::Fields f = local_rows::toRecord(*row).fields();
        QJsonObject changed;
        // Clearing checks that an emptied field travels as null. If the push left such fields out,
        // the backend would keep the old text and sync() would report it.
        if (clear) {
            f.allergies = std::nullopt;
            f.address = std::nullopt;
            changed = { { "allergies"_L1, QJsonValue::Null }, { "address"_L1, QJsonValue::Null } };
        } else {
            f.fullName = u"Patient %1 edited"_s.arg(++counter);
            f.notes = u"Note %1"_s.arg(counter);
            changed = { { "full_name"_L1, f.fullName }, { "notes"_L1, *f.notes } };
        }
        await(w.patients.updatePatient(Patient(f), w.clinic()));
        awaitEdit(w, patientsName, f.id, changed);
    }

    void createVisit(Worker &w)
    {
        // A visit needs a patient to point to, so on a device without one the step registers a
        // patient instead.
        const auto patient = anyRow(w, w.db().patientsTable());
        if (!patient)
            return registerPatient(w);
        const DateTime at = now();
        Visit::Fields f {
            .id = newId(), .patientId = patient->id, .visitDate = at, .createdAt = at, .updatedAt = at
        };
        f.diagnosis = u"Diagnosis %1"_s.arg(++counter);
        await(w.visits.createVisit(Visit(f), w.clinic()));
        awaitEdit(w, visitsName, f.id, { { "diagnosis"_L1, *f.diagnosis } });
    }

    void createAppointment(Worker &w)
    {
        const auto patient = anyRow(w, w.db().patientsTable());
        if (!patient)
            return registerPatient(w);
        const DateTime at = now();
        Appointment::Fields f { .id = newId(),
            .patientId = patient->id,
            .scheduledAt = at.addSecs(7200),
            .createdAt = at,
            .updatedAt = at };
        f.reason = u"Reason %1"_s.arg(++counter);
        // Always set at creation, so that the edit in editAppointment has a value to clear.
        f.notes = u"Bring reports"_s;
        await(w.appointments.createAppointment(Appointment(f), w.clinic()));
        awaitEdit(w, appointmentsName, f.id, { { "reason"_L1, *f.reason }, { "notes"_L1, *f.notes } });
    }

    void editAppointment(Worker &w)
    {
        const auto row = anyRow(w, w.db().appointmentsTable());
        if (!row)
            return createAppointment(w);
        Appointment::Fields f = local_rows::toRecord(*row).fields();
        f.reason = u"Reason %1 edited"_s.arg(++counter);
        f.notes = std::nullopt;
        f.updatedAt = now();
        await(w.appointments.updateAppointment(Appointment(f), w.clinic()));
        awaitEdit(
            w, appointmentsName, f.id, { { "reason"_L1, *f.reason }, { "notes"_L1, QJsonValue::Null } });
    }

    void changeAppointmentStatus(Worker &w)
    {
        static const QStringList statuses { u"confirmed"_s, u"checked_in"_s, u"completed"_s, u"cancelled"_s };
        const auto row = anyRow(w, w.db().appointmentsTable());
        if (!row)
            return createAppointment(w);
        // May draw the status the row already has; the awaited value is the same either way.
        const QString status = statuses.at(pick(int(statuses.size())));
        await(w.appointments.setStatus(row->id, status, w.clinic()));
        awaitEdit(w, appointmentsName, row->id, { { "status"_L1, status } });
    }

    void createMedicine(Worker &w)
    {
        const DateTime at = now();
        Medicine::Fields f { .id = newId(),
            .medicineName = u"Medicine %1"_s.arg(++counter),
            .stockQuantity = 100,
            .createdAt = at,
            .updatedAt = at };
        await(w.medicines.createMedicine(Medicine(f), w.clinic()));
        awaitEdit(
            w, medicinesName, f.id, { { "medicine_name"_L1, f.medicineName }, { "stock_quantity"_L1, 100 } });
    }

    void switchMedicine(Worker &w)
    {
        const auto row = anyRow(w, w.db().medicinesTable());
        if (!row)
            return createMedicine(w);
        await(w.medicines.setActive(row->id, !row->isActive, w.clinic()));
        // The row is a copy read before the write, so this is the same value that was passed to
        // setActive.
        awaitEdit(w, medicinesName, row->id, { { "is_active"_L1, !row->isActive } });
    }

    void dispense(Worker &w)
    {
        const auto medicine = anyRow(w, w.db().medicinesTable());
        if (!medicine)
            return createMedicine(w);
        const DateTime at = now();
        const qint64 quantity = 1 + pick(5);
        MedicineDispense::Fields f { .id = newId(),
            .medicineId = medicine->id,
            .medicineNameSnapshot = medicine->medicineName,
            .quantityDispensed = quantity,
            .dispensedAt = at,
            .createdAt = at };
        await(w.pharmacy.dispenseMedicine(MedicineDispense(f), w.clinic()));
        awaitEdit(w, dispensesName, f.id, { { "quantity_dispensed"_L1, quantity } });
        // One dispense touches two rows, so two edits are awaited. The stock is read back from the
        // local row after the dispense rather than worked out here, which keeps the test free of
        // the repository's own stock rules.
        const qint64 stock = rowOf(w.db(), w.db().medicinesTable(), medicine->id)->stockQuantity;
        awaitEdit(w, medicinesName, medicine->id, { { "stock_quantity"_L1, stock } });
    }

    /// One run, then every awaited edit of the device is checked: still pending, logged as a
    /// conflict during the run, or holding its values on the backend.
    void sync(Worker &w, bool mayRefuse = true)
    {
        // Now and then one upsert of the run is refused, so rows stay pending while the other
        // device changes them: the merge rules and the conflict log come into play.
        static const QStringList tables { patientsName, visitsName, appointmentsName, medicinesName };
        // The last runs pass false: nothing may be refused then, and no random number is drawn.
        const bool refused = mayRefuse && chance(25);
        if (refused) {
            const QString table = tables.at(pick(int(tables.size())));
            // Only appointments can have a PATCH refused, in half of their draws; the other tables
            // get a refused POST.
            const QString method = table == appointmentsName && chance(50) ? u"PATCH"_s : u"POST"_s;
            fault(*w.device, { { "table"_L1, table }, { "method"_L1, method }, { "times"_L1, 1 } });
        }
        w.device->sync();
        w.editsInFlight.clear();
        // The run may not have sent a matching request, so a fault left over is removed before it
        // can hit a later run. The engine's errors are checked only when no fault was planted.
        if (refused)
            clearFaults(*w.device);
        else
            EXPECT_TRUE(w.device->engine->lastErrors().isEmpty());
        const auto conflicts = conflictsById(w.db());
        for (auto it = w.awaited.begin(); it != w.awaited.end();) {
            const AwaitedEdit &edit = it.value();
            // Still pending, either because its upsert was refused or because an edit landed
            // during the push. The entry stays for a later run, with the values it awaits.
            if (localOpOf(w.db(), edit.table, edit.id) != u"none"_s) {
                ++it;
                continue;
            }
            // The conflict log accounts for this edit, so its values are not looked for on the
            // backend, where the other device's may have won.
            if (conflicts.value(edit.id) > edit.conflictsAtEdit) {
                ++editsInConflictLog;
            } else {
                ++editsOnBackend;
                // Asks the backend itself instead of the local row, which would show the edit even
                // if it had never been sent.
                const QCborValue remote
                    = await(w.device->client->from(edit.table).select().eq(u"id"_s, edit.id).get());
                const QJsonArray rows = remote.toJsonValue().toArray();
                EXPECT_EQ(rows.size(), 1) << edit.table.toStdString() << " " << edit.id.toStdString();
                // With no row found the object is empty, so every awaited field is reported by
                // name as well.
                const QJsonObject stored = rows.isEmpty() ? QJsonObject() : rows.first().toObject();
                for (auto field = edit.fields.begin(); field != edit.fields.end(); ++field)
                    EXPECT_EQ(stored.value(field.key()), field.value())
                        << "an edit vanished: " << edit.table.toStdString() << "."
                        << field.key().toStdString() << " of " << edit.id.toStdString();
            }
            // erase() returns the next entry, so the loop must not advance here as well. The
            // reference edit is no longer valid after this line.
            it = w.awaited.erase(it);
        }
    }

    unsigned seed = 0;
    std::mt19937 random;
    QString invite;
    std::vector<std::unique_ptr<Worker>> workers;
    int counter = 0;
    bool editsWhilePushing = true;
    int editsOnBackend = 0;
    int editsInConflictLog = 0;
};

// Columns only the device itself knows (authors it keeps, its id) are left out.
template<class Data>
QList<Data> comparable(QList<Data> rows)
{
    for (Data &row : rows) {
        // Not every table has an author column, so the check is made at compile time for each row
        // type.
        if constexpr (requires { row.createdBy; })
            row.createdBy = std::nullopt;
        row.deviceId = std::nullopt;
    }
    // The query sets no order, and expectSameRows() compares by position, so both lists must be
    // sorted the same way.
    std::sort(rows.begin(), rows.end(), [](const Data &a, const Data &b) { return a.id < b.id; });
    return rows;
}

template<class Table>
void expectSameRows(AppDatabase &device, AppDatabase &mirror, Table table, const QString &clinicId)
{
    const auto mine = comparable(rowsOf(device, table, clinicId));
    const auto backend = comparable(rowsOf(mirror, table, clinicId));
    EXPECT_EQ(mine.size(), backend.size()) << table.actualTableName().toStdString();
    // Runs over the shorter list to stay in range when the counts differ. One missing row shifts
    // those after it, so the first pair reported tells the most.
    for (qsizetype i = 0; i < std::min(mine.size(), backend.size()); ++i)
        EXPECT_TRUE(mine.at(i) == backend.at(i)) << mine.at(i).toString().toStdString()
                                                 << "\n  backend: " << backend.at(i).toString().toStdString();
}

TEST_F(SyncConvergence, TwoDevicesDoingRandomOfflineWorkEndWithTheBackendsRowsAndLoseNoEdit)
{
    // Puts the seed into each failure message, so that a failing sequence can be drawn again
    // through the environment variable.
    SCOPED_TRACE(::testing::Message() << "TOVIRA_SYNC_SEED=" << seed);
    for (int step = 0; step < operationCount; ++step) {
        Worker &w = *workers[pick(2)];
        // Each branch gives the upper end of its band: 37 falls between 34 and 40 and clears a
        // patient's fields. Dispensing takes the remaining 20 in 100, which makes both devices
        // often change the same medicine's stock.
        const int roll = pick(100);
        if (roll < 14)
            sync(w);
        else if (roll < 24)
            registerPatient(w);
        else if (roll < 34)
            editPatient(w, false);
        else if (roll < 40)
            editPatient(w, true);
        else if (roll < 47)
            createVisit(w);
        else if (roll < 54)
            createAppointment(w);
        else if (roll < 60)
            editAppointment(w);
        else if (roll < 68)
            changeAppointmentStatus(w);
        else if (roll < 74)
            createMedicine(w);
        else if (roll < 80)
            switchMedicine(w);
        else
            dispense(w);
        if (HasFatalFailure())
            return;
    }
    // The last runs: what one device sends in its run the other reads in its next one.
    editsWhilePushing = false;
    // Two rounds are needed: in the first, device 0 runs before device 1 has sent its last edits,
    // so it can read them only in the second.
    for (int round = 0; round < 2; ++round)
        for (auto &worker : workers)
            sync(*worker, false);
    RecordProperty("edits_seen_on_backend", editsOnBackend);
    RecordProperty("edits_in_conflict_log", editsInConflictLog);

    // A device that has never synchronised reads the backend's rows whole.
    SyncDevice mirror(*standIn, u"Sara Ali"_s, QString(), invite);
    mirror.sync();
    for (auto &worker : workers) {
        SCOPED_TRACE(worker->device->account.userId.toStdString());
        // After runs without refusals nothing may still be waiting; an entry left here is an edit
        // whose row stayed pending or is missing locally.
        EXPECT_TRUE(worker->awaited.isEmpty());
        AppDatabase &db = worker->db();
        const QString &clinic = worker->clinic();
        EXPECT_TRUE(test::pendingRows(db, db.patientsTable(), clinic).isEmpty());
        EXPECT_TRUE(test::pendingRows(db, db.appointmentsTable(), clinic).isEmpty());
        EXPECT_TRUE(test::pendingRows(db, db.medicinesTable(), clinic).isEmpty());
        expectSameRows(db, *mirror.db, db.patientsTable(), clinic);
        expectSameRows(db, *mirror.db, db.visitsTable(), clinic);
        expectSameRows(db, *mirror.db, db.appointmentsTable(), clinic);
        expectSameRows(db, *mirror.db, db.medicinesTable(), clinic);
        expectSameRows(db, *mirror.db, db.medicineDispensesTable(), clinic);
    }
}

} // namespace
} // namespace tovira
