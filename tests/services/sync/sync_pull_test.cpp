/*
 * Runs two devices against one backend and checks what the second one's pull leaves in its local
 * database: the rows, the watermark of each table, the conflict log and the counts behind the
 * reports. Rows get there by the first device's push or by a direct insert, and the second then
 * syncs, a run that pushes before it pulls. Where a pending edit has to meet a pulled version, the
 * second's push is made to fail once, so the edit is still waiting when the pull begins. Faults on
 * GET requests show what a broken pull keeps.
 */
#include "sync_test_support.h"

#include "repositories/expense_repository.h"
#include "repositories/invoice_repository.h"
#include "repositories/medicine_repository.h"
#include "repositories/patient_repository.h"
#include "repositories/pharmacy_repository.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::localPatient;
using test::newId;
using test::SyncDevice;

using test::TwoDevices;

// Follows one patient from the first device to the second, then repeats the pull with nothing
// changed. The repeated run reads the overlap again, so it meets the same patient once more and
// has to leave the row alone.
TEST_F(TwoDevices, RowsOfOneAppearOnTheOtherWithTheWatermarkAtTheNewestLessTheOverlap)
{
    const QString id = test::pushedPatient(*first, u"Kamran"_s, u"0300111"_s);

    second->sync();
    const auto copy = await(second->db->getPatientById(id, second->account.clinicId));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->fullName, u"Kamran"_s);
    EXPECT_EQ(copy->localOp, u"none"_s);
    const auto original = await(first->db->getPatientById(id, first->account.clinicId));
    EXPECT_EQ(copy->patientNumber, original->patientNumber);
    EXPECT_EQ(copy->updatedAt, original->updatedAt);

    const auto watermark = await(second->db->getLastPulledAt(u"patients"_s));
    ASSERT_TRUE(watermark);
    // Both sides are cut to whole seconds, so a watermark of 100.9 s and an expected 100.2 s
    // compare equal as 100.
    EXPECT_EQ(watermark->microsecondsSinceEpoch() / 1'000'000,
        copy->updatedAt.addSecs(-SyncService::pullOverlapSeconds).microsecondsSinceEpoch() / 1'000'000);
    // Tables that had nothing to pull keep no watermark.
    EXPECT_FALSE(await(second->db->getLastPulledAt(u"invoices"_s)));

    // A run with nothing new writes no row: a patients list stays quiet.
    int deliveries = 0;
    auto live = second->db->watchPatients(second->account.clinicId, QString());
    auto subscription = live.listen([&](const auto &) { ++deliveries; });
    test::drainEvents();
    // The list's first delivery has already been drained here, so only what the second run adds
    // can change the number.
    const int before = deliveries;
    second->sync();
    test::drainEvents();
    EXPECT_EQ(deliveries, before);
}

// The merge reads a page's local rows by their ids. An index led by the clinic, which the
// planner takes for a narrow one without statistics, would walk every row of the clinic for them.
TEST_F(TwoDevices, MergeLooksItsLocalRowsUpByTheirIds)
{
    test::pushedPatient(*first, u"Kamran"_s, u"0300111"_s);
    AppDatabase &db = *second->db;
    const QStringList statements = second->syncTracingStatements();
    ASSERT_TRUE(second->engine->lastErrors().isEmpty());

    const QString from = u" FROM "_s + db.patientsTable().fromClause() + u" WHERE "_s;
    QStringList lookups;
    for (const QString &sql : std::as_const(statements)) {
        if (sql.startsWith(u"SELECT "_s) && sql.contains(from) && sql.contains(u"json_each"_s))
            lookups.append(sql);
    }
    ASSERT_EQ(lookups.size(), 1) << lookups.join(u'\n').toStdString();
    // Bound in the order of the placeholders: the id list, then the clinic. EXPLAIN QUERY PLAN
    // does not run the statement, so the made-up id need not exist.
    const QList<SqlValue> arguments = { SqlValue(u"[\"a\"]"_s), SqlValue(second->account.clinicId) };
    ASSERT_EQ(lookups.first().count(u'?'), arguments.size()) << lookups.first().toStdString();
    QStringList plan;
    for (const SqlRow &step :
        await(db.openedConnection())->select(u"EXPLAIN QUERY PLAN "_s + lookups.first(), arguments))
        plan.append(std::get<QString>(step.value(u"detail"_s)));
    ASSERT_FALSE(plan.isEmpty());
    // The opening bracket matters: an index led by the clinic would show as "(clinic_id=?)", which
    // contains "id=?)" but not "(id=?)".
    EXPECT_TRUE(plan.first().contains(u"(id=?)"_s)) << plan.join(u'\n').toStdString();
}

// Sends numbers at their upper limits through the repositories and reads them back on both
// devices. A narrower type or a rounding on the way would show as a changed value, a refusal as a
// push error.
TEST_F(TwoDevices, LargestAcceptedValuesReachTheBackendAndComeBackUnchanged)
{
    const QString clinic = first->account.clinicId;
    const DateTime now
        = DateTime::fromSecondsSinceEpoch(Clock::system().now().microsecondsSinceEpoch() / 1'000'000);
    // The largest signed 32-bit integer. The amount below it has twelve significant digits, within
    // the fifteen a double keeps, so it can be compared exactly after the trip.
    constexpr qint64 whole = 2'147'483'647;
    constexpr double money = 9'999'999'999.99;

    Patient patient({ .id = newId(),
        .fullName = u"Largest"_s,
        .mobile = u"0300999"_s,
        .age = whole,
        .createdAt = now,
        .updatedAt = now });
    patient = await(PatientRepository(first->db).registerPatient(patient, clinic, first->account.userId));
    const Medicine stocked({ .id = newId(),
        .medicineName = u"Stocked"_s,
        .stockQuantity = whole,
        .lowStockThreshold = whole,
        .createdAt = now,
        .updatedAt = now });
    // The whole stock is handed out further down, so 2'147'483'647 less 2'147'483'647 has to leave
    // 0, while the other medicine keeps its full stock.
    const Medicine dispensed({ .id = newId(),
        .medicineName = u"Dispensed"_s,
        .stockQuantity = whole,
        .createdAt = now,
        .updatedAt = now });
    MedicineRepository medicines(first->db);
    await(medicines.createMedicine(stocked, clinic));
    await(medicines.createMedicine(dispensed, clinic));
    const Expense expense({ .id = newId(),
        .category = u"Rent"_s,
        .amount = money,
        .expenseDate = now,
        .createdAt = now,
        .updatedAt = now });
    await(ExpenseRepository(first->db).createExpense(expense, clinic));
    const QString invoiceId = newId();
    const InvoiceItem priced({ .id = newId(),
        .invoiceId = invoiceId,
        .itemName = u"Surgery"_s,
        .quantity = 1,
        .unitPrice = money,
        .createdAt = now });
    // Priced at nothing, so the largest quantity fits into the same invoice without lifting the
    // total: 1 × 9'999'999'999.99 + 2'147'483'647 × 0 stays at the largest amount, where even a
    // price of 0.01 would pass it.
    const InvoiceItem counted({ .id = newId(),
        .invoiceId = invoiceId,
        .itemName = u"Gauze"_s,
        .quantity = whole,
        .unitPrice = 0,
        .createdAt = now });
    await(InvoiceRepository(first->db).createInvoice(Invoice({ .id = invoiceId,
                                                         .patientId = patient->id,
                                                         .createdAt = now,
                                                         .updatedAt = now,
                                                         .items = { priced, counted } }),
        clinic));
    const MedicineDispense dispense({ .id = newId(),
        .medicineId = dispensed->id,
        .medicineNameSnapshot = u"Dispensed"_s,
        .quantityDispensed = whole,
        .dispensedAt = now,
        .createdAt = now });
    await(PharmacyRepository(first->db).dispenseMedicine(dispense, clinic));

    first->sync();
    for (const SyncError &error : first->engine->lastErrors())
        ADD_FAILURE() << error.table().toStdString() << ": " << error.message().toStdString();
    second->sync();
    EXPECT_TRUE(second->engine->lastErrors().isEmpty());

    // Both the pushing device (written back from the backend's answer) and the pulling one.
    for (SyncDevice *device : { first.get(), second.get() }) {
        AppDatabase &db = *device->db;
        SCOPED_TRACE(device == first.get() ? "pushed" : "pulled");
        const auto patientRow = test::rowOf(db, db.patientsTable(), patient->id);
        ASSERT_TRUE(patientRow);
        EXPECT_EQ(patientRow->age, whole);
        // A row still waiting to be pushed would carry its pending operation here, so this tells a
        // finished round trip from a value that merely stayed in the local database.
        EXPECT_EQ(patientRow->localOp, u"none"_s);
        const auto stockedRow = test::rowOf(db, db.medicinesTable(), stocked->id);
        ASSERT_TRUE(stockedRow);
        EXPECT_EQ(stockedRow->stockQuantity, whole);
        EXPECT_EQ(stockedRow->lowStockThreshold, whole);
        EXPECT_EQ(stockedRow->localOp, u"none"_s);
        const auto dispensedRow = test::rowOf(db, db.medicinesTable(), dispensed->id);
        ASSERT_TRUE(dispensedRow);
        EXPECT_EQ(dispensedRow->stockQuantity, 0);
        const auto dispenseRow = test::rowOf(db, db.medicineDispensesTable(), dispense->id);
        ASSERT_TRUE(dispenseRow);
        EXPECT_EQ(dispenseRow->quantityDispensed, whole);
        const auto expenseRow = test::rowOf(db, db.expensesTable(), expense->id);
        ASSERT_TRUE(expenseRow);
        EXPECT_EQ(expenseRow->amount, money);
        EXPECT_EQ(expenseRow->localOp, u"none"_s);
        const auto invoiceRow = test::rowOf(db, db.invoicesTable(), invoiceId);
        ASSERT_TRUE(invoiceRow);
        EXPECT_EQ(invoiceRow->totalAmount, money);
        EXPECT_EQ(invoiceRow->localOp, u"none"_s);
        const auto pricedRow = test::rowOf(db, db.invoiceItemsTable(), priced->id);
        ASSERT_TRUE(pricedRow);
        EXPECT_EQ(pricedRow->unitPrice, money);
        const auto countedRow = test::rowOf(db, db.invoiceItemsTable(), counted->id);
        ASSERT_TRUE(countedRow);
        EXPECT_EQ(countedRow->quantity, whole);
    }
}

// Both devices hold the patient, then each renames it. The second's edit is ten minutes older than
// the first's, so when the pull brings the first's version the edit has to give way, and both
// versions go into the conflict log.
TEST_F(TwoDevices, PatientEditedOnBothSidesResolvesForTheNewerBackendRowAndLogsBoth)
{
    const QString id = test::pushedPatient(*first, u"Nadia"_s, u"0300222"_s);
    second->sync();

    // The second device edits offline with an older time; its push fails once.
    test::renamePatient(*second, id, u"Nadia (second)"_s, Clock::system().now().addSecs(-600));
    test::renamePatient(*first, id, u"Nadia (first)"_s, Clock::system().now());
    first->sync();
    fault(*second, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
    second->sync();

    const auto resolved = await(second->db->getPatientById(id, second->account.clinicId));
    EXPECT_EQ(resolved->fullName, u"Nadia (first)"_s);
    EXPECT_EQ(resolved->localOp, u"none"_s);
    EXPECT_EQ(resolved->clinicId, second->account.clinicId);
    const auto conflicts = await(second->db->select(second->db->syncConflictsTable()).get());
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts.first().resolution, u"remote_won"_s);
    const QString local = conflicts.first().localSnapshotJson;
    const QString remote = conflicts.first().remoteSnapshotJson;
    // The order of the keys is part of what is checked. The time after updated_at is left open,
    // since it depends on when the test runs.
    EXPECT_TRUE(
        local.startsWith(u"{\"full_name\":\"Nadia (second)\",\"mobile\":\"0300222\",\"updated_at\":"_s))
        << local.toStdString();
    EXPECT_TRUE(remote.startsWith(u"{\"full_name\":\"Nadia (first)\","_s)) << remote.toStdString();
    EXPECT_TRUE(remote.endsWith(u"Z\"}"_s)) << remote.toStdString();
}

// Visits follow another rule than patients: a pending local edit stays even though the pulled
// version is newer, and nothing goes into the conflict log.
TEST_F(TwoDevices, PendingLocalVisitIsNeverOverwritten)
{
    const QString clinic = first->account.clinicId;
    const auto patient = localPatient(clinic, u"Imran"_s, u"0300333"_s);
    await(first->db->upsertRow(first->db->patientsTable(), patient));
    const DateTime at = Clock::system().now();
    auto visit = VisitsTableCompanion::insert({ .id = newId(),
        .clinicId = clinic,
        .patientId = patient.id.value().value(),
        .visitDate = at,
        .createdAt = at,
        .updatedAt = at });
    visit.diagnosis = u"Flu"_s;
    visit.localOp = u"insert"_s;
    await(first->db->upsertRow(first->db->visitsTable(), visit));
    // After both runs the visit is on both devices, so the two edits below start from the same
    // version.
    first->sync();
    second->sync();

    VisitsTableCompanion edit;
    edit.id = visit.id;
    edit.diagnosis = u"Local diagnosis"_s;
    // An hour older than the visit itself, so a merge that went by time would choose the remote
    // version and fail the test.
    edit.updatedAt = at.addSecs(-3600);
    edit.localOp = u"update"_s;
    await(test::editRow(*second->db, second->db->visitsTable(), visit.id.value().value(), edit));
    // The copy keeps the id and the pending mark, so the first device pushes it; only the
    // diagnosis and the time differ.
    VisitsTableCompanion remoteEdit = edit;
    remoteEdit.diagnosis = u"Remote diagnosis"_s;
    remoteEdit.updatedAt = Clock::system().now();
    await(test::editRow(*first->db, first->db->visitsTable(), visit.id.value().value(), remoteEdit));
    first->sync();
    fault(*second, { { "table"_L1, u"visits"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
    second->sync();

    const auto kept = await(second->db->select(second->db->visitsTable())
                                .where(columnEquals(second->db->visitsTable().id(), visit.id.value().value()))
                                .getSingleOrNull());
    EXPECT_EQ(kept->diagnosis, u"Local diagnosis"_s);
    EXPECT_EQ(kept->localOp, u"update"_s);
    EXPECT_TRUE(await(second->db->select(second->db->syncConflictsTable()).get()).isEmpty());
}

// The reports summary has to agree with a direct count of the rows, both after a pull that adds
// appointments and after one that moves them to other days.
TEST_F(TwoDevices, PulledRowsAndTheirChangesKeepTheReportsCountsEqualToTheRows)
{
    const QString clinic = first->account.clinicId;
    const auto patient = localPatient(clinic, u"Nadia"_s, u"0300444"_s);
    await(first->db->upsertRow(first->db->patientsTable(), patient));
    const qint64 now = Clock::system().now().microsecondsSinceEpoch() / 1'000'000;
    QStringList ids;
    // Either side of a UTC midnight, and days apart.
    for (const qint64 secondsAgo : { 0LL, 3'600LL, 86'400LL * 2, 86'400LL * 9 + 1, 86'400LL * 40 }) {
        // The division drops to the UTC midnight before the moment, then 30 s are added, or 86'399
        // s when the offset is odd, as only the nine-day one is. With now at 1'000'000, an offset
        // of 3'600 gives 950'400 + 30, and 777'601 gives 172'800 + 86'399, the last second of its
        // day.
        const qint64 at = (now - secondsAgo) / 86'400 * 86'400 + (secondsAgo % 2 ? 86'399 : 30);
        auto appointment = AppointmentsTableCompanion::insert({ .id = newId(),
            .clinicId = clinic,
            .patientId = patient.id.value().value(),
            .scheduledAt = DateTime::fromSecondsSinceEpoch(at),
            .createdAt = Clock::system().now(),
            .updatedAt = Clock::system().now() });
        appointment.localOp = u"insert"_s;
        await(first->db->upsertRow(first->db->appointmentsTable(), appointment));
        ids.append(appointment.id.value().value());
    }
    first->sync();

    const auto expectRowsCounted = [&](const char *stage) {
        SCOPED_TRACE(stage);
        AppDatabase &db = *second->db;
        const QDate today = Clock::system().now().localDate();
        // Two ranges: from seven days ago up to now, and from a year ago to the end of today.
        // Their edges are local midnights while the rows lie next to UTC ones, so a range can
        // begin in the middle of a UTC day.
        for (const auto &[start, end] :
            { std::pair { DateTime::localMidnight(today.addDays(-7)), Clock::system().now() },
                std::pair { DateTime::localMidnight(today.addDays(-365)),
                    DateTime::localMidnight(today.addDays(1)) } }) {
            const qint64 plain = await(db.readHere<qint64>([&](SqlConnection &connection) {
                return std::get<qint64>(connection
                                            .select(u"SELECT COUNT(*) FROM appointments_table WHERE "
                                                    u"clinic_id = ? AND scheduled_at >= ? "
                                                    "AND scheduled_at < ?;"_s,
                                                { SqlValue(clinic), toSqlValue(start), toSqlValue(end) })
                                            .front()
                                            .at(0));
            }));
            const auto summary = await(db.localReportsSummary(clinic, start, end));
            EXPECT_EQ(summary.appointments(), plain);
            EXPECT_EQ(summary.totalPatients(), 1);
        }
    };
    second->sync();
    expectRowsCounted("pulled");

    // Moved on the first device: the second's merge writes the rows over its own.
    for (const QString &id : { ids.at(0), ids.at(3) }) {
        // The rows of today and of nine days back both go to twenty days ago. Today's leaves the
        // shorter range and stays in the longer one, so a count still kept under its old day would
        // make the shorter range one too high.
        AppointmentsTableCompanion moved;
        moved.scheduledAt = DateTime::fromSecondsSinceEpoch(now - 86'400 * 20);
        moved.updatedAt = Clock::system().now();
        moved.localOp = u"update"_s;
        await(test::editRow(*first->db, first->db->appointmentsTable(), id, moved));
    }
    first->sync();
    second->sync();
    expectRowsCounted("merged");
    // The counts would also agree if the move had not arrived, so the row itself is checked.
    const auto merged = test::rowOf(*second->db, second->db->appointmentsTable(), ids.at(0));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->scheduledAt, DateTime::fromSecondsSinceEpoch(now - 86'400 * 20));
}

// The run stops at the table whose pull fails. Patients, pulled before it, keep their new
// watermark, and the clinic, which comes later in the run, is not cached.
TEST_F(TwoDevices, FailedPullEndsTheRunAndKeepsThatTablesWatermark)
{
    await(first->db->upsertRow(
        first->db->patientsTable(), localPatient(first->account.clinicId, u"Asad"_s, u"0300444"_s)));
    first->sync();
    // No number of times is given, so the fault is lifted by hand before the run that has to
    // succeed.
    fault(*second, { { "table"_L1, u"invoices"_s }, { "method"_L1, u"GET"_s } });

    EXPECT_THROW(second->sync(), AppException);
    EXPECT_FALSE(second->engine->running());
    EXPECT_TRUE(await(second->db->getLastPulledAt(u"patients"_s)));
    EXPECT_FALSE(await(second->db->getCachedClinic(second->account.clinicId)));

    clearFaults(*second);
    second->sync();
    const auto clinic = await(second->db->getCachedClinic(second->account.clinicId));
    ASSERT_TRUE(clinic);
    EXPECT_EQ(clinic->name, u"Shared Clinic"_s);
}

// The 1200 rows make three pages of 500, 500 and 200, and the request for the third fails. Merged
// pages stay, but the table's watermark waits for the last page.
TEST_F(TwoDevices, PullFailingOnALaterPageKeepsTheMergedPagesAndTheOldWatermark)
{
    QJsonArray rows;
    for (int i = 0; i < 1200; ++i)
        rows.append(QJsonObject { { "id"_L1, newId() }, { "medicine_name"_L1, u"Medicine %1"_s.arg(i) } });
    await(first->client->from(u"medicines"_s).insert(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    AppDatabase &db = *second->db;
    const auto medicines = [&] { return await(db.select(db.medicinesTable()).get()).size(); };
    fault(*second,
        { { "table"_L1, u"medicines"_s }, { "method"_L1, u"GET"_s }, { "query"_L1, u"offset=1000"_s },
            { "times"_L1, 1 } });

    EXPECT_THROW(second->sync(), AppException);
    // The two pages before the failure are in; the watermark did not move, since the pages come
    // newest first and the older rows are still missing.
    EXPECT_EQ(medicines(), 1000);
    EXPECT_FALSE(await(db.getLastPulledAt(u"medicines"_s)));

    // The fault was good for one request. With no watermark stored the table is read from its
    // beginning, and the 1000 rows already there are met again without being doubled, so the total
    // is 1200 and not 2200.
    second->sync();
    EXPECT_EQ(medicines(), 1200);
    const auto watermark = await(db.getLastPulledAt(u"medicines"_s));
    ASSERT_TRUE(watermark);
    DateTime newest = SyncService::initialWatermark();
    for (const auto &row : await(db.select(db.medicinesTable()).get()))
        newest = std::max(newest, row.updatedAt);
    EXPECT_EQ(watermark->microsecondsSinceEpoch() / 1'000'000,
        newest.addSecs(-SyncService::pullOverlapSeconds).microsecondsSinceEpoch() / 1'000'000);
}

// The 700 rows make a page of 500 and a last one of 200. A success status is not enough for a
// page: the body has to be a list, or the run ends as it does on a failed request.
TEST_F(TwoDevices, PageAnsweredWithoutAListEndsThePullAndMovesNoWatermark)
{
    QJsonArray rows;
    for (int i = 0; i < 700; ++i)
        rows.append(QJsonObject { { "id"_L1, newId() }, { "medicine_name"_L1, u"Medicine %1"_s.arg(i) } });
    await(first->client->from(u"medicines"_s).insert(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    AppDatabase &db = *second->db;
    const auto medicines = [&] { return await(db.select(db.medicinesTable()).get()).size(); };
    // The second page comes back "200 OK" with a body that holds no rows; taken as an empty
    // last page, it would end the table and move the watermark past the 200 unread rows.
    fault(*second,
        { { "table"_L1, u"medicines"_s }, { "method"_L1, u"GET"_s }, { "query"_L1, u"offset=500"_s },
            { "status"_L1, 200 }, { "body"_L1, QJsonObject { { "message"_L1, u"cut"_s } } },
            { "times"_L1, 1 } });

    EXPECT_THROW(second->sync(), AppException);
    EXPECT_EQ(medicines(), 500);
    EXPECT_FALSE(await(db.getLastPulledAt(u"medicines"_s)));
    // The clinic comes after the tables, so its absence shows that the whole run ended and not
    // just this table's pull.
    EXPECT_FALSE(await(db.getCachedClinic(second->account.clinicId)));

    second->sync();
    EXPECT_EQ(medicines(), 700);
    EXPECT_TRUE(await(db.getLastPulledAt(u"medicines"_s)));
}

} // namespace
} // namespace tovira
