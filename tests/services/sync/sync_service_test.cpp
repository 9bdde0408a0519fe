/*
 * Pushes locally edited rows through the sync engine to a test backend and checks both ends: the
 * device's own database and what the backend stored or was asked. A test writes rows whose localOp
 * marks them as pending, runs device->sync(), and then expects "none" on the rows that were stored
 * and the old op on those that were refused. The engine's lastErrors() tells about the latest run,
 * while device->requests keeps growing until a test clears it, so a test that counts the requests
 * of a later run clears the list first.
 */
#include "sync_test_support.h"

#include "core/utils/column_limits.h"
#include "models/prescription.h"
#include "services/database/remote_table.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/pending_changes_total.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::localPatient;
using test::newId;
using test::rowOf;
using test::SyncDevice;

// Asks the backend itself, so a check made with it does not depend on the local copy. single()
// wants exactly one match, so this suits only ids that the backend must hold; to show that a row
// is absent, fetch an array and count it.
QCborMap remoteRow(SupabaseClient &client, const QString &table, const QString &id)
{
    return await(client.from(table).select().eq(u"id"_s, id).single().get()).toMap();
}

// Each test gets a new device with its own account and clinic, so rows, requests and errors do not
// carry over from one test to the next.
class SyncPush : public test::StandInSyncTest
{
protected:
    void SetUp() override
    {
        StandInSyncTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to ask for
        // itself before it dereferences standIn.
        if (!IsSkipped())
            device = std::make_unique<SyncDevice>(*standIn, u"Ayesha Khan"_s, u"Sync Clinic"_s);
    }

    // A pointer, because the device can be built only once the base SetUp has provided standIn. It
    // stays null in a skipped test, whose body does not run.
    std::unique_ptr<SyncDevice> device;
};

TEST_F(SyncPush, OfflinePatientGetsTheServerNumberAndAClearedFieldIsClearedOnTheBackend)
{
    AppDatabase &db = *device->db;
    auto row = localPatient(device->account.clinicId, u"Zara Malik"_s, u"03001234567"_s);
    row.allergies = u"Penicillin"_s;
    const QString id = row.id.value().value();
    await(db.upsertRow(db.patientsTable(), row));

    device->sync();
    auto stored = rowOf(db, db.patientsTable(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->localOp, u"none"_s);
    // value_or turns a missing number into an empty string, so a row the backend did not number
    // fails the expectation instead of reading an empty optional.
    EXPECT_TRUE(stored->patientNumber.value_or(QString()).startsWith(u"P-"_s));
    EXPECT_EQ(stored->clinicId, device->account.clinicId);
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());

    // The user clears the allergies: the backend must forget them too, and the write-back must
    // not bring them back.
    PatientsTableCompanion edit;
    edit.id = id;
    // Assigning nullopt sets the column to null, which is not the same as leaving it out: the name
    // and phone, not mentioned in this edit, keep their values.
    edit.allergies = std::nullopt;
    edit.updatedAt = Clock::system().now();
    edit.localOp = u"update"_s;
    await(test::editRow(db, db.patientsTable(), id, edit));
    device->sync();
    stored = rowOf(db, db.patientsTable(), id);
    EXPECT_FALSE(stored->allergies.has_value());
    EXPECT_EQ(stored->localOp, u"none"_s);
    // QCborMap gives an undefined value for a missing key, and isNull() is false for that. The
    // check therefore passes only when the backend returns the column and it holds null.
    EXPECT_TRUE(remoteRow(*device->client, u"patients"_s, id).value(u"allergies"_s).isNull());
}

TEST_F(SyncPush, RefusedRowStaysPendingWhileTheOthersGoThrough)
{
    AppDatabase &db = *device->db;
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        const auto row
            = localPatient(device->account.clinicId, u"Patient %1"_s.arg(i), u"0300000000%1"_s.arg(i));
        ids.append(row.id.value().value());
        await(db.upsertRow(db.patientsTable(), row));
    }
    // The first refusal fails the batch of the three, the second the first row then sent alone.
    fault(*device, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 2 } });

    device->sync();
    // One request for the batch of three, then one for each row alone: 1 + 3 = 4. The refusal of
    // the first single row must not stop the two after it.
    EXPECT_EQ(device->requestsTo("POST", u"patients"_s), 4);
    QStringList ops;
    for (const QString &id : ids)
        ops.append(rowOf(db, db.patientsTable(), id)->localOp);
    EXPECT_EQ(ops.count(u"none"_s), 2);
    // Only the counts are checked, since the test does not fix the order in which the rows are
    // sent and so cannot say which of them was refused.
    EXPECT_EQ(ops.count(u"insert"_s), 1);
    const auto errors = device->engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().table(), u"patients"_s);

    // Both faults are used up by now, so the row left over goes through. The empty error list
    // afterwards also shows that a run does not keep the errors of the one before.
    device->sync();
    for (const QString &id : ids)
        EXPECT_EQ(rowOf(db, db.patientsTable(), id)->localOp, u"none"_s);
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());
}

// A local value that the backend's column cannot take, or that every device's pull would refuse
// (a text past the longest one a pull stores), is never sent: its row fails saying why and stays
// pending, while the rows beside it go; changed, it goes too.
TEST_F(SyncPush, RowWithAValuePastItsColumnIsNotSentAndFailsSayingWhy)
{
    AppDatabase &db = *device->db;
    const QString clinic = device->account.clinicId;
    // One patient row each: bend puts the value under test into an otherwise valid row, and said
    // is the complete message expected for it.
    struct Case
    {
        // Serves as the patient's name as well as the label printed when a check fails.
        const char *name;
        std::function<void(PatientsTableCompanion &)> bend;
        QString said; ///< empty: the row fits and is sent
    };
    // The order matters: ids is filled in step with this array, the expected messages are built in
    // the same order, and index 1 is the row that is shortened at the end. The text limit is tried
    // on both sides, 100000 characters being sent and 100001 refused.
    const Case cases[] = {
        { "notes as long as a column takes",
            [](PatientsTableCompanion &row) { row.notes = QString(ColumnLimits::textMaxChars, u'n'); }, {} },
        { "notes one character longer",
            [](PatientsTableCompanion &row) { row.notes = QString(ColumnLimits::textMaxChars + 1, u'n'); },
            u"This record was not sent: its notes is 100001 characters long, past the 100000 the column "
            "takes. Change it and save it again."_s },
        { "an age past the integer column",
            [](PatientsTableCompanion &row) { row.age = ColumnLimits::integerMax + 1; },
            u"This record was not sent: its age is past what the column holds. Change it and save it "
            "again."_s },
    };
    QStringList ids;
    for (const Case &c : cases) {
        auto row = localPatient(clinic, QString::fromLatin1(c.name), u"03001112223"_s);
        c.bend(row);
        ids.append(row.id.value().value());
        await(db.upsertRow(db.patientsTable(), row));
    }
    // An amount past the money column, in a table of its own.
    const DateTime at = DateTime::fromSecondsSinceEpoch(Clock::system().now().microsecondsSinceEpoch() / 1'000'000);
    auto expense = ExpensesTableCompanion::insert(
        { .id = newId(), .clinicId = clinic, .category = u"Rent"_s, .expenseDate = at, .createdAt = at, .updatedAt = at });
    // The expense sits in a second table to show that the check is not tied to patients, and that
    // a row held back there is reported next to theirs.
    expense.amount = ColumnLimits::moneyMax * 10;
    expense.localOp = u"insert"_s;
    const QString expenseId = expense.id.value().value();
    await(db.upsertRow(db.expensesTable(), expense));

    // The second run shows that a held-back row is checked and reported anew each time. Patients
    // get one POST in the first run, for the row that fits, and none in the second, when only the
    // two bad rows are pending.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Without this the second run would also count the POST of the first.
        device->requests.clear();
        device->sync();
        // Only the row that fits left, alone, and only the first time.
        EXPECT_EQ(device->requestsTo("POST", u"patients"_s), run == 0 ? 1 : 0);
        EXPECT_EQ(device->requestsTo("POST", u"expenses"_s), 0);
        QStringList said;
        for (const SyncError &error : device->engine->lastErrors())
            said.append(error.table() + u": "_s + error.message());
        QStringList expected;
        for (const Case &c : cases)
            if (!c.said.isEmpty())
                expected.append(u"patients: "_s + c.said);
        expected.append(
            u"expenses: This record was not sent: its amount is past what the column holds. Change it and "
            "save it again."_s);
        // Comparing whole lists checks the number and order of the errors along with their text:
        // the patients in the order of cases, then the expense.
        EXPECT_EQ(said, expected);
        // ids.at(i) belongs to cases[i], so the row with an empty message must be done and the
        // others must still be inserts.
        for (qsizetype i = 0; i < ids.size(); ++i)
            EXPECT_EQ(rowOf(db, db.patientsTable(), ids.at(i))->localOp,
                cases[i].said.isEmpty() ? u"none"_s : u"insert"_s)
                << cases[i].name;
        EXPECT_EQ(rowOf(db, db.expensesTable(), expenseId)->localOp, u"insert"_s);
    }
    // Read as an array because the row must not be there, which single() could not express.
    EXPECT_EQ(await(device->client->from(u"patients"_s).select().eq(u"id"_s, ids.at(1)).get()).toArray().size(), 0);

    // Shortened, the notes go.
    PatientsTableCompanion shorter;
    // The row is still the insert that was held back, so the backend sees it for the first time
    // here, already with the short notes.
    shorter.notes = u"Shortened"_s;
    await(test::editRow(db, db.patientsTable(), ids.at(1), shorter));
    device->sync();
    EXPECT_EQ(rowOf(db, db.patientsTable(), ids.at(1))->localOp, u"none"_s);
    EXPECT_EQ(remoteRow(*device->client, u"patients"_s, ids.at(1)).value(u"notes"_s).toString(), u"Shortened"_s);
}

// Many pending rows travel a batch a request, each written back with what the backend stored;
// a batch holding a row the backend refuses goes again row by row, and only that row fails.
TEST_F(SyncPush, RowsTravelInBatchesAndARefusedRowFailsAlone)
{
    AppDatabase &db = *device->db;
    const QString clinic = device->account.clinicId;
    // Enough for two full batches and a partly filled third, so both the split and the remainder
    // are covered.
    constexpr int patients = 1'100;
    QStringList ids;
    // A single transaction, since SQLite would otherwise commit each of the 1,100 inserts on its
    // own, which is far slower. The lambda's references stay valid because await returns only when
    // the coroutine has finished.
    await(db.transaction([&]() -> QCoro::Task<void> {
        for (int i = 0; i < patients; ++i) {
            // The index is padded to seven digits to give each patient a different phone number:
            // 42 becomes 03000000042.
            const auto row
                = localPatient(clinic, u"Batched %1"_s.arg(i), u"0300%1"_s.arg(i, 7, 10, QChar(u'0')));
            ids.append(row.id.value().value());
            co_await db.upsertRow(db.patientsTable(), row);
        }
    }));
    // Visits of one batch, one of them of a patient the backend does not have.
    const DateTime at = DateTime::fromSecondsSinceEpoch(Clock::system().now().microsecondsSinceEpoch() / 1'000'000);
    QStringList visits;
    for (int i = 0; i < 6; ++i) {
        // The visit at index 3 points to a patient id that exists nowhere. The local database
        // takes it, so the refusal comes from the backend and hits the batch that also carries the
        // five good visits.
        auto visit = VisitsTableCompanion::insert({ .id = newId(),
            .clinicId = clinic,
            .patientId = i == 3 ? newId() : ids.at(i),
            .visitDate = at,
            .createdAt = at,
            .updatedAt = at });
        visit.localOp = u"insert"_s;
        visits.append(visit.id.value().value());
        await(db.upsertRow(db.visitsTable(), visit));
    }

    device->sync();
    // 500 + 500 + 100 patients; the visits' batch and then each of its six alone.
    EXPECT_EQ(device->requestsTo("POST", u"patients"_s), 3);
    EXPECT_EQ(device->requestsTo("POST", u"visits"_s), 7);
    // Counts the rows that got a patient number back. It must reach all 1,100, which shows that
    // the write-back covers every row of a batch and not just the first.
    qsizetype numbered = 0;
    for (const auto &row :
        await(
            db.select(db.patientsTable()).where(columnEquals(db.patientsTable().clinicId(), clinic)).get())) {
        EXPECT_EQ(row.localOp, u"none"_s);
        // The condition adds 0 or 1. The null test comes first so that an empty optional is not
        // dereferenced.
        numbered += row.patientNumber.has_value() && !row.patientNumber->isEmpty();
    }
    EXPECT_EQ(numbered, patients);
    for (int i = 0; i < visits.size(); ++i)
        EXPECT_EQ(rowOf(db, db.visitsTable(), visits.at(i))->localOp, i == 3 ? u"insert"_s : u"none"_s) << i;
    const auto errors = device->engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().table(), u"visits"_s);
    // Only the refused row's kept push awaits an answer; the answered ones keep the backend's time
    // of them until the watermark passes it.
    const auto &pushes = db.sentPushesTable();
    const auto kept = await(db.select(pushes).where(columnIsNull(pushes.storedAt())).get());
    // Of the 1,106 rows sent here, 1,105 were answered, so a single record without a stored time
    // is left.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().entityId, visits.at(3));
}

TEST_F(SyncPush, StatusChangeTravelsAsAPatchOfThatColumnOnly)
{
    AppDatabase &db = *device->db;
    const auto patient = localPatient(device->account.clinicId, u"Bilal"_s, u"0311"_s);
    await(db.upsertRow(db.patientsTable(), patient));
    const DateTime at = Clock::system().now();
    auto appointment = AppointmentsTableCompanion::insert({ .id = newId(),
        .clinicId = device->account.clinicId,
        .patientId = patient.id.value().value(),
        .scheduledAt = at.addSecs(3600),
        .createdAt = at,
        .updatedAt = at });
    appointment.localOp = u"insert"_s;
    // Set so that the end of the test can show that the status change left the other columns
    // alone.
    appointment.reason = u"Check-up"_s;
    const QString id = appointment.id.value().value();
    await(db.upsertRow(db.appointmentsTable(), appointment));
    device->sync();

    // The test sets no localOp here, so this call itself has to leave the row pending in the way
    // that sends the status and nothing else.
    await(db.setAppointmentStatus(id, u"completed"_s));
    // Drops the requests of the first run, whose POST created the appointment and would spoil the
    // count of zero below.
    device->requests.clear();
    device->sync();
    EXPECT_EQ(device->requestsTo("POST", u"appointments"_s), 0);
    // An ASSERT, because the search below dereferences its result: with one PATCH recorded it
    // cannot come back as end().
    ASSERT_EQ(device->requestsTo("PATCH", u"appointments"_s), 1);
    const auto patch = std::find_if(device->requests.begin(), device->requests.end(),
        [](const HttpRequest &r) { return r.method == "PATCH"; });
    // The whole body is compared, so one more column in it would fail the test. A patch that
    // carried more could overwrite what another device had changed in the meantime.
    EXPECT_EQ(patch->body, R"({"status":"completed"})");
    const auto stored = rowOf(db, db.appointmentsTable(), id);
    EXPECT_EQ(stored->status, u"completed"_s);
    EXPECT_EQ(stored->reason, u"Check-up"_s);
    EXPECT_EQ(stored->localOp, u"none"_s);
}

TEST_F(SyncPush, StatusChangeOfARowTheBackendLacksSendsTheWholeRowAndItsChildrenFollow)
{
    // Rows once in step with the backend, which has since lost them: each now waits only as a
    // status change, and a child of each waits to be created.
    AppDatabase &db = *device->db;
    const QString clinic = device->account.clinicId;
    const DateTime at = Clock::system().now();
    const auto patient = localPatient(clinic, u"Rabia"_s, u"0312"_s);
    await(db.upsertRow(db.patientsTable(), patient));
    // The medicine is never pushed before this run. Storing it straight away as "update_status"
    // gives the same state as a row that the backend once had and lost.
    auto medicine = MedicinesTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .medicineName = u"Panadol"_s,
        .createdAt = at,
        .updatedAt = at });
    medicine.isActive = false;
    // The stock is no part of a status change, so finding 12 on the backend later proves that the
    // whole row was sent.
    medicine.stockQuantity = 12;
    medicine.localOp = u"update_status"_s;
    await(db.upsertRow(db.medicinesTable(), medicine));
    auto dispense = MedicineDispensesTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .medicineId = medicine.id.value().value(),
        .medicineNameSnapshot = u"Panadol"_s,
        .quantityDispensed = 2,
        .dispensedAt = at,
        .createdAt = at });
    // The dispense refers to the medicine, and the item below to the invoice. Both can be stored
    // only if the parent is created again earlier in the same run.
    dispense.localOp = u"insert"_s;
    await(db.upsertRow(db.medicineDispensesTable(), dispense));
    auto invoice = InvoicesTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .patientId = patient.id.value().value(),
        .issuedAt = at,
        .updatedAt = at });
    invoice.totalAmount = 1500.0;
    invoice.status = u"paid"_s;
    invoice.localOp = u"update_status"_s;
    await(db.upsertRow(db.invoicesTable(), invoice));
    auto item = InvoiceItemsTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .invoiceId = invoice.id.value().value(),
        .itemName = u"Consultation"_s,
        .createdAt = at });
    item.unitPrice = 1500.0;
    item.localOp = u"insert"_s;
    await(db.upsertRow(db.invoiceItemsTable(), item));

    device->sync();
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());
    for (const auto *table : { "medicines", "invoices" }) {
        SCOPED_TRACE(table);
        // The PATCH goes first and matches no row; the one POST that follows carries the whole
        // row.
        EXPECT_EQ(device->requestsTo("PATCH", QString::fromLatin1(table)), 1);
        EXPECT_EQ(device->requestsTo("POST", QString::fromLatin1(table)), 1);
    }
    const QCborMap storedMedicine = remoteRow(*device->client, u"medicines"_s, medicine.id.value().value());
    EXPECT_FALSE(storedMedicine.value(u"is_active"_s).toBool());
    EXPECT_EQ(storedMedicine.value(u"stock_quantity"_s).toInteger(), 12);
    EXPECT_EQ(
        remoteRow(*device->client, u"invoices"_s, invoice.id.value().value()).value(u"status"_s).toString(),
        u"paid"_s);
    EXPECT_EQ(remoteRow(*device->client, u"medicine_dispenses"_s, dispense.id.value().value())
                  .value(u"quantity_dispensed"_s)
                  .toInteger(),
        2);
    EXPECT_EQ(remoteRow(*device->client, u"invoice_items"_s, item.id.value().value())
                  .value(u"item_name"_s)
                  .toString(),
        u"Consultation"_s);
    // Parents and children have all gone in a single run, with nothing left for a second one.
    EXPECT_EQ(await(pendingChangesTotal(device->db)), 0);
}

TEST_F(SyncPush, MissingRowThatCannotBeSentWholeEitherIsRecordedAsMissing)
{
    // An invoice waiting as a status change whose patient the backend lacks as well: the
    // change matches nothing and the whole row is refused for its patient.
    AppDatabase &db = *device->db;
    const DateTime at = Clock::system().now();
    auto invoice = InvoicesTableCompanion::insert({ .id = newId(),
        .clinicId = device->account.clinicId,
        .patientId = newId(),
        .issuedAt = at,
        .updatedAt = at });
    invoice.status = u"paid"_s;
    invoice.localOp = u"update_status"_s;
    await(db.upsertRow(db.invoicesTable(), invoice));

    device->sync();
    const QList<SyncError> errors = device->engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().table(), u"invoices"_s);
    // Only the start of the message is compared; the full text is printed when the check fails.
    EXPECT_TRUE(errors.first().message().startsWith(u"This record was missing on the server"_s))
        << errors.first().message().toStdString();
    // The failed attempt to send the whole row must not turn the pending status change into an
    // insert.
    EXPECT_EQ(rowOf(db, db.invoicesTable(), invoice.id.value().value())->localOp, u"update_status"_s);
}

TEST_F(SyncPush, DuplicatePrescriptionForAVisitIsLoggedAndDiscarded)
{
    AppDatabase &db = *device->db;
    const QString clinic = device->account.clinicId;
    const auto patient = localPatient(clinic, u"Sana"_s, u"0322"_s);
    await(db.upsertRow(db.patientsTable(), patient));
    // The division drops the fraction, so the time falls on a whole second: 12:00:00.75 becomes
    // 12:00:00.
    const DateTime at = DateTime::fromSecondsSinceEpoch(Clock::system().now().microsecondsSinceEpoch() / 1'000'000);
    auto visit = VisitsTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .patientId = patient.id.value().value(),
        .visitDate = at,
        .createdAt = at,
        .updatedAt = at });
    visit.localOp = u"insert"_s;
    await(db.upsertRow(db.visitsTable(), visit));
    // Puts the patient and the visit on the backend first, so that the other device's prescription
    // has something to refer to.
    device->sync();

    // Another device already wrote this visit's prescription.
    const QString visitId = visit.id.value().value();
    // Written straight to the backend and not to the local database, so this device does not know
    // of it when it pushes its own prescription.
    PrescriptionsTableData theirs {};
    theirs.id = newId();
    theirs.visitId = visitId;
    theirs.patientId = patient.id.value().value();
    theirs.prescriptionDate = at;
    await(RemoteTable(*device->client, u"prescriptions"_s)
              .push<Prescription>(upsertBody(theirs, device->account.userId)));

    // It has a new id but the same visit, so the clash is on the visit and not on the primary key.
    auto local = PrescriptionsTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .visitId = visitId,
        .patientId = patient.id.value().value(),
        .prescriptionDate = at,
        .createdAt = at });
    local.localOp = u"insert"_s;
    const QString localId = local.id.value().value();
    auto item = PrescriptionItemsTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .prescriptionId = localId,
        .medicineNameSnapshot = u"Panadol"_s,
        .createdAt = at });
    // The item is pending too and belongs to the prescription that gets discarded. It has to go
    // with it, as its parent will never exist on the backend.
    item.localOp = u"insert"_s;
    await(db.upsertRow(db.prescriptionsTable(), local));
    await(db.upsertRow(db.prescriptionItemsTable(), item));

    device->sync();
    EXPECT_FALSE(rowOf(db, db.prescriptionsTable(), localId));
    EXPECT_FALSE(rowOf(db, db.prescriptionItemsTable(), item.id.value().value()));
    // A duplicate settled by discarding is not an error; the conflict record is what remains of
    // it.
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());
    const auto conflicts = await(db.select(db.syncConflictsTable()).get());
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().resolution, u"discarded_duplicate_visit_id"_s);
    EXPECT_EQ(conflicts.first().entityId, localId);
    // The snapshot is compared as exact text, so the order of its keys counts too.
    EXPECT_EQ(conflicts.first().remoteSnapshotJson,
        uR"({"visit_id":"%1","reason":"unique_violation_on_push"})"_s.arg(visitId));
}

TEST_F(SyncPush, OnlyTheSignedInClinicsRowsArePushed)
{
    AppDatabase &db = *device->db;
    const DateTime at = Clock::system().now();
    auto foreign = PrescriptionsTableCompanion::insert({ .id = newId(),
        .clinicId = u"another-clinic"_s,
        .visitId = newId(),
        .patientId = newId(),
        .prescriptionDate = at,
        .createdAt = at });
    foreign.localOp = u"insert"_s;
    await(db.upsertRow(db.prescriptionsTable(), foreign));
    await(db.upsertRow(db.patientsTable(), localPatient(u"another-clinic"_s, u"Elsewhere"_s, u"0333"_s)));
    auto report = LabReportsTableCompanion::insert({ .id = newId(),
        .clinicId = u"another-clinic"_s,
        .patientId = newId(),
        .reportType = u"X-ray"_s,
        .createdAt = at,
        .updatedAt = at });
    const QString reportId = report.id.value().value();
    // A real file is cached, so there is something to upload if the run wrongly picked this
    // report; without it the check for storage requests would prove little.
    const QString cached = await(
        cacheLabFile(*device->documents, await(db.labFileKey()), reportId, u"chest.png"_s, "PNG bytes"));
    report.localFilePath = cached;
    report.localOp = u"insert"_s;
    await(db.upsertRow(db.labReportsTable(), report));

    device->sync();
    EXPECT_EQ(device->requestsTo("POST", u"prescriptions"_s), 0);
    EXPECT_EQ(device->requestsTo("POST", u"patients"_s), 0);
    // File uploads are looked for by path, since they go to the storage service and not to a
    // table.
    EXPECT_EQ(std::count_if(device->requests.begin(), device->requests.end(),
                  [](const HttpRequest &r) { return r.url.path().startsWith(u"/storage/"_s); }),
        0);
    EXPECT_EQ(rowOf(db, db.prescriptionsTable(), foreign.id.value().value())->localOp, u"insert"_s);
    const auto waiting = rowOf(db, db.labReportsTable(), reportId);
    // The file, its path and the pending op must all survive untouched, or the report could no
    // longer be sent for its own clinic.
    EXPECT_EQ(waiting->localFilePath, cached);
    EXPECT_EQ(waiting->localOp, u"insert"_s);
    EXPECT_TRUE(QFileInfo::exists(cached));
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());
}

// The plans of the statements a run itself sends to SQLite: an index led by the clinic would
// walk every row of the clinic to find the few pending ones.
TEST_F(SyncPush, EachTablesPendingRowsAreReadThroughItsPendingIndex)
{
    AppDatabase &db = *device->db;
    // The statements are captured from a real run, so the plans below belong to the SQL the engine
    // uses and not to a copy kept in this test.
    const QStringList statements = device->syncTracingStatements();
    ASSERT_TRUE(device->engine->lastErrors().isEmpty());

    int pendingTables = 0;
    for (const TableDescription *table : db.allSchemaEntities()) {
        const auto &columns = table->columns();
        // A table without a local_op column has no pending rows, so there is no such read to look
        // for.
        if (std::none_of(
                columns.begin(), columns.end(), [](const auto &c) { return c.name() == u"local_op"_s; }))
            continue;
        ++pendingTables;
        SCOPED_TRACE(table->actualTableName().toStdString());
        const QString from = u" FROM "_s + table->fromClause() + u" WHERE "_s;
        QStringList reads;
        for (const QString &sql : std::as_const(statements)) {
            const qsizetype where = sql.indexOf(from);
            // The search for local_op begins at the FROM clause, so a SELECT that merely lists the
            // column among its results does not count as a read of pending rows.
            if (sql.startsWith(u"SELECT "_s) && where >= 0 && sql.indexOf(u"\"local_op\""_s, where) >= 0)
                reads.append(sql);
        }
        ASSERT_EQ(reads.size(), 1) << reads.join(u'\n').toStdString();
        // Its one parameter is the clinic.
        const QList<SqlValue> clinic(reads.first().count(u'?'), SqlValue(device->account.clinicId));
        QStringList plan;
        // SQLite answers with one row for each step of the plan and describes the step in its
        // detail column.
        for (const SqlRow &step :
            await(db.openedConnection())->select(u"EXPLAIN QUERY PLAN "_s + reads.first(), clinic))
            plan.append(std::get<QString>(step.value(u"detail"_s)));
        // For patients the text looked for is "INDEX patients_pending".
        const QString pendingIndex = u"INDEX "_s + table->actualTableName() + u"_pending"_s;
        // A single step means one index search and nothing else; a separate sort, for example,
        // would add a step of its own.
        EXPECT_EQ(plan.size(), 1) << plan.join(u'\n').toStdString();
        EXPECT_TRUE(plan.join(u'\n').contains(pendingIndex)) << plan.join(u'\n').toStdString();
    }
    // Keeps the loop from passing because it found nothing to check. A new table with pending rows
    // needs its own index, and this number has to grow with it.
    EXPECT_EQ(pendingTables, 12);
}

TEST_F(SyncPush, LocalEditDuringThePushSurvivesTheWriteBack)
{
    AppDatabase &db = *device->db;
    auto row = localPatient(device->account.clinicId, u"Original Name"_s, u"0344"_s);
    const QString id = row.id.value().value();
    await(db.upsertRow(db.patientsTable(), row));

    // The edit lands while the push request is in flight. The device's clock is a little
    // behind the backend's, so the push's own answer, pulled again in the same run, is newer
    // than the edit: it still must not win over it.
    std::vector<QCoro::Task<qint64>> edits;
    const auto connection = QObject::connect(
        device->client.get(), &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
            // Lets only the push of the patient trigger the edit; the pull's reads and the
            // requests for other tables pass by.
            if (request.method != "POST" || request.url.path() != u"/rest/v1/patients"_s)
                return;
            PatientsTableCompanion edit;
            edit.id = id;
            edit.fullName = u"Edited Meanwhile"_s;
            // If the device's clock reads 12:00:05, the edit is stamped 12:00:00, earlier than the
            // time the backend gives the pushed row. A rule that went by the later time alone
            // would bring "Original Name" back.
            edit.updatedAt = Clock::system().now().addSecs(-5);
            edit.localOp = u"update"_s;
            edits.push_back(test::editRow(db, db.patientsTable(), id, edit));
        });
    device->sync();
    // Must come before the second run, whose own POST would otherwise start the edit again and
    // leave the row pending.
    QObject::disconnect(connection);
    auto stored = rowOf(db, db.patientsTable(), id);
    EXPECT_EQ(stored->fullName, u"Edited Meanwhile"_s);
    EXPECT_EQ(stored->localOp, u"update"_s);
    // The device's own push coming back is not another device's change, so no conflict may be
    // recorded for it.
    EXPECT_TRUE(await(db.select(db.syncConflictsTable()).get()).isEmpty());

    device->sync();
    stored = rowOf(db, db.patientsTable(), id);
    EXPECT_EQ(stored->localOp, u"none"_s);
    EXPECT_EQ(remoteRow(*device->client, u"patients"_s, id).value(u"full_name"_s).toString(),
        u"Edited Meanwhile"_s);
}

TEST_F(SyncPush, UnreachableBackendIsRecordedWithTheNetworkMessage)
{
    // A backend that never answers: each request gives up after its deadline.
    SyncDevice waiting(*standIn, u"Hamza Iqbal"_s, u"Silent Clinic"_s, {}, std::chrono::milliseconds(1500));
    AppDatabase &db = *waiting.db;
    await(db.upsertRow(db.patientsTable(), localPatient(waiting.account.clinicId, u"Offline"_s, u"0355"_s)));
    // No number of times is given, so the fault holds until clearFaults. The short deadline of
    // 1,500 ms keeps the test from waiting long.
    fault(waiting, { { "table"_L1, u"patients"_s }, { "kind"_L1, u"hang"_s } });

    // Unlike a refused row, which the run records before it goes on, an unreachable backend ends
    // the run with an exception.
    EXPECT_THROW(waiting.sync(), AppException);
    // The flag has to be cleared on the way out through the exception as well, not only after a
    // run that completes.
    EXPECT_FALSE(waiting.engine->running());
    const auto errors = waiting.engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().message(), u"Unable to connect. Please check your internet connection."_s);
    EXPECT_EQ(test::pendingRows(db, db.patientsTable(), waiting.account.clinicId).size(), 1);

    clearFaults(waiting);
    waiting.sync();
    EXPECT_TRUE(test::pendingRows(db, db.patientsTable(), waiting.account.clinicId).isEmpty());
}

TEST_F(SyncPush, CachedLabFileIsUploadedAndItsReportPushedAsReady)
{
    AppDatabase &db = *device->db;
    const QString clinic = device->account.clinicId;
    const auto patient = localPatient(clinic, u"Hina"_s, u"0366"_s);
    await(db.upsertRow(db.patientsTable(), patient));
    const DateTime at = Clock::system().now();
    // Leaves the status at its default, so the "ready" and "pending" seen at the end show what the
    // run did with each report.
    const auto report = [&](const QString &fileName, const QString &localPath) {
        auto row = LabReportsTableCompanion::insert({ .id = newId(),
            .clinicId = clinic,
            .patientId = patient.id.value().value(),
            .reportType = u"Blood"_s,
            .createdAt = at,
            .updatedAt = at });
        row.fileName = fileName;
        row.localFilePath = localPath;
        row.localOp = u"insert"_s;
        return row;
    };
    // The path is filled in afterwards because caching the file needs the report's id, which is
    // made here.
    auto uploaded = report(u"scan (1).pdf"_s, {});
    const QString uploadedId = uploaded.id.value().value();
    const QString cached = await(cacheLabFile(
        *device->documents, await(db.labFileKey()), uploadedId, u"scan (1).pdf"_s, "%PDF-1.4 bytes"));
    uploaded.localFilePath = cached;
    await(db.upsertRow(db.labReportsTable(), uploaded));
    // The path lies in the device's own directory, but no file is ever created there.
    const auto missing = report(u"gone.pdf"_s, device->dir.filePath(u"lab_report_uploads/x/gone.pdf"_s));
    await(db.upsertRow(db.labReportsTable(), missing));

    device->sync();
    EXPECT_TRUE(device->engine->lastErrors().isEmpty());
    const auto done = rowOf(db, db.labReportsTable(), uploadedId);
    // The path is clinic, patient, then the report's id joined to the file name. The space and
    // both brackets each become an underscore, so "scan (1).pdf" ends up as "scan__1_.pdf".
    const QString expectedPath
        = clinic + u'/' + patient.id.value().value() + u'/' + uploadedId + u"_scan__1_.pdf"_s;
    EXPECT_EQ(done->filePath, expectedPath);
    EXPECT_EQ(done->status, u"ready"_s);
    EXPECT_FALSE(done->localFilePath.has_value());
    EXPECT_EQ(done->localOp, u"none"_s);
    // path() is the directory that held the file, so the upload must remove that as well and not
    // just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(cached).path()));
    const QCborMap remote = remoteRow(*device->client, u"lab_reports"_s, uploadedId);
    EXPECT_EQ(remote.value(u"status"_s).toString(), u"ready"_s);
    EXPECT_EQ(remote.value(u"file_path"_s).toString(), expectedPath);

    // A file removed by hand only loses its path; the report itself is still pushed.
    const auto gone = rowOf(db, db.labReportsTable(), missing.id.value().value());
    EXPECT_FALSE(gone->localFilePath.has_value());
    EXPECT_FALSE(gone->filePath.has_value());
    // With no file uploaded, the report must not claim to be ready.
    EXPECT_EQ(gone->status, u"pending"_s);
}

} // namespace
} // namespace tovira
