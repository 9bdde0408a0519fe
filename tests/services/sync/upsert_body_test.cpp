/*
 * Compares the JSON text that upsertBody builds from a stored row with a literal, byte for byte,
 * so key order, number format and missing keys count as much as values. Three tests fill row
 * structs by hand and need nothing from the database. The last one takes the long way: backend
 * JSON becomes a record, then a local row, is stored, read back by id and only then turned into a
 * body. The fixture fixes the local time zone first, because the expected times and dates depend
 * on it.
 */
#include "core/utils/local_time_zone.h"
#include "models/backend_rows.h"
#include "platform/supabase/await_task.h"
#include "services/local_db/local_row_records.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/sync/sync_service.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::backendRow;

// The bodies a run sends for stored rows (no request leaves): fields
// the user left empty or cleared are sent as null so that an upsert clears an old backend value,
// server columns never, and each table's author by its own rule.
class UpsertBodies : public ::testing::Test
{
protected:
    // The zone is set before the stamp is made, since the stamp is built from local wall time.
    void SetUp() override
    {
        LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin"));
        // On 1 May Berlin keeps summer time, two hours ahead of UTC, so 14:03:07.120 here is the
        // instant 12:03:07.120Z. Both forms appear in the expected bodies.
        stamp = DateTime::fromLocal(QDate(2024, 5, 1), QTime(14, 3, 7, 120));
    }
    void TearDown() override
    {
        // Waits until the close has finished, so the database is no longer open when the members,
        // and with them the temporary folder, are destroyed.
        await(db->close());
        // The zone is set for the whole process, not for this object. Without the reset, tests
        // that run later in the same process would still be in Berlin time.
        LocalTimeZone::reset();
    }

    // Must stay declared above the database: its path is used to build the database, and as
    // members are destroyed in reverse order the folder is removed last.
    QTemporaryDir dir;
    // googletest makes a new fixture object for each test, so each test has its own folder and its
    // own database, and no rows carry over.
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(
        std::make_shared<InMemorySecureStore>(), std::make_shared<FixedDocumentsFolder>(dir.path()), Clock::system());
    DateTime stamp;
};

// Also pins that "empty" is a rule of each column, not of the whole row: an empty cnic becomes
// null, while an empty gender and a blank address go out as they are.
TEST_F(UpsertBodies, ClearedFieldsGoAsNullServerColumnsNeverAndTheAuthorLast)
{
    // The braces leave the optional columns unset. Those not filled in below, such as age,
    // blood_group and notes, must still appear in the body, as null.
    PatientsTableData patient {};
    patient.id = u"p-1"_s;
    patient.clinicId = u"c-1"_s;
    patient.patientNumber = u"P-7"_s;
    patient.fullName = u"Bilal"_s;
    patient.mobile = u"0300"_s;
    patient.cnic = u""_s;
    // Sent as a plain date taken from the local day. Converted to UTC first, midnight of 12 April
    // in Berlin would be 22:00 on 11 April, and the birthday would move back a day.
    patient.dateOfBirth = DateTime::localMidnight(QDate(1990, 4, 12));
    patient.gender = u""_s;
    // Two spaces are not trimmed and do not count as empty, so they reach the backend unchanged.
    patient.address = u"  "_s;
    // The two times, the clinic, the patient number and localOp all have values in this row, yet
    // none of them may have a key in the body. Filling them in is what gives the check its force.
    patient.createdAt = stamp;
    patient.updatedAt = stamp;
    patient.localOp = u"insert"_s;
    // The adjacent raw strings join into one line without spaces, the compact form the body has.
    // The row has no author, so the user passed as second argument becomes created_by.
    EXPECT_EQ(upsertBody(patient, u"u-1"_s),
        QByteArray(
            R"({"id":"p-1","full_name":"Bilal","mobile":"0300","cnic":null,"date_of_birth":"1990-04-12",)"
            R"("age":null,"gender":"","blood_group":null,"address":"  ","allergies":null,)"
            R"("emergency_contact":null,"notes":null,"created_by":"u-1"})"));

    // A visit's author is left out when there is none; its patient and doctor are the row's.
    VisitsTableData visit {};
    visit.id = u"v-1"_s;
    visit.clinicId = u"c-1"_s;
    visit.patientId = u"p-1"_s;
    // Set on the row but expected to have no key in the body, unlike the follow-up date below.
    visit.visitDate = stamp;
    visit.diagnosis = u"Flu"_s;
    visit.followUpDate = DateTime::localMidnight(QDate(2024, 5, 8));
    // With neither an author in the row nor a signed-in user, the created_by key is missing
    // altogether. That differs from doctor_id, which is sent as null when unset.
    EXPECT_EQ(upsertBody(visit, QString()),
        QByteArray(
            R"({"id":"v-1","patient_id":"p-1","doctor_id":null,"chief_complaint":null,"symptoms":null,)"
            R"("diagnosis":"Flu","blood_pressure":null,"pulse":null,"temperature":null,)"
            R"("oxygen_saturation":null,"weight":null,"height":null,"doctor_notes":null,)"
            R"("follow_up_date":"2024-05-08","visit_type":null})"));
    // The row's own author goes before the signed-in user.
    visit.createdBy = u"u-doc"_s;
    // Only the tail is compared: it shows that the author comes after the last column and that
    // u-doc wins over the signed-in u-2.
    EXPECT_TRUE(upsertBody(visit, u"u-2"_s).endsWith(R"("visit_type":null,"created_by":"u-doc"})"));
}

// A time held as local is written without a zone mark, one held as UTC ends in Z. The fraction has
// three digits when the microseconds make whole milliseconds and six when they do not.
TEST_F(UpsertBodies, TimesAreWrittenAsHeld)
{
    // Parses the body and returns just the date's text. If the key were missing or not a string,
    // the result would be an empty string, and the comparison would fail.
    const auto prescriptionDate = [&](const DateTime &date) {
        PrescriptionsTableData prescription {};
        prescription.id = u"rx-1"_s;
        prescription.visitId = u"v-1"_s;
        prescription.patientId = u"p-1"_s;
        prescription.prescriptionDate = date;
        const QByteArray body = upsertBody(prescription, QString());
        return QJsonDocument::fromJson(body).object().value("prescription_date"_L1).toString();
    };
    EXPECT_EQ(prescriptionDate(stamp), u"2024-05-01T14:03:07.120"_s);
    // The same instant as the line before, held as UTC: two hours earlier on the clock, and marked
    // with Z.
    EXPECT_EQ(prescriptionDate(stamp.toUtc()), u"2024-05-01T12:03:07.120Z"_s);

    MedicineDispensesTableData dispense {};
    dispense.id = u"md-1"_s;
    dispense.medicineId = u"m-1"_s;
    dispense.medicineNameSnapshot = u"Amoxicillin"_s;
    dispense.quantityDispensed = 2;
    // 120 milliseconds and 5 microseconds are 120005 microseconds, so the fraction must grow to
    // six digits, .120005, or the last 5 would be lost.
    dispense.dispensedAt = stamp.addMicroseconds(5);
    // The row names no prescription item and no dispenser, and there is no signed-in user. Both
    // keys are left out here instead of being sent as null.
    EXPECT_EQ(upsertBody(dispense, QString()),
        QByteArray(R"({"id":"md-1","medicine_id":"m-1","medicine_name_snapshot":"Amoxicillin",)"
                   R"("quantity_dispensed":2,"dispensed_at":"2024-05-01T14:03:07.120005"})"));

    ExpensesTableData expense {};
    expense.id = u"e-1"_s;
    expense.category = u"Rent"_s;
    // A whole amount is written without a decimal point, as 50000.
    expense.amount = 50000;
    // Unlike a birth date or a follow-up date, this one keeps its time part, so local midnight
    // goes out as T00:00:00.000.
    expense.expenseDate = DateTime::localMidnight(QDate(2024, 5, 1));
    EXPECT_EQ(upsertBody(expense, QString()),
        QByteArray(R"({"id":"e-1","category":"Rent","amount":50000,"expense_date":"2024-05-01T00:00:00.000",)"
                   R"("description":null,"payment_method":null})"));
    // The first body had no recorded_by key because the user was empty. With a signed-in user and
    // no author in the row, that user is written.
    EXPECT_TRUE(upsertBody(expense, u"u-2"_s).endsWith(R"("recorded_by":"u-2"})"));
    expense.recordedBy = u"u-own"_s;
    EXPECT_TRUE(upsertBody(expense, u"u-2"_s).endsWith(R"("recorded_by":"u-own"})"));

    // The one time sent in UTC whatever its mark; the appointment's author is always sent.
    AppointmentsTableData appointment {};
    appointment.id = u"a-1"_s;
    appointment.patientId = u"p-1"_s;
    // Held as local time, 14:03 in Berlin, but expected as 12:03 with a Z.
    appointment.scheduledAt = stamp;
    appointment.status = u"scheduled"_s;
    // An empty user still gives created_by, as an empty string, where a visit or an expense would
    // drop the key.
    EXPECT_EQ(upsertBody(appointment, QString()),
        QByteArray(R"({"id":"a-1","patient_id":"p-1","scheduled_at":"2024-05-01T12:03:07.120Z",)"
                   R"("status":"scheduled","reason":null,"notes":null,"doctor_name":null,"created_by":""})"));
}

TEST_F(UpsertBodies, LinesInvoicesAndReportsKeepTheirOwnRules)
{
    // Two empty strings in one row with different outcomes: strength_snapshot stays empty, dosage
    // becomes null. A user is passed in, yet a line has no author key.
    PrescriptionItemsTableData line {};
    line.id = u"i-1"_s;
    line.prescriptionId = u"rx-1"_s;
    line.medicineNameSnapshot = u"Cough syrup"_s;
    line.strengthSnapshot = u""_s;
    line.dosage = u""_s;
    line.duration = u"5"_s;
    EXPECT_EQ(upsertBody(line, u"u-1"_s),
        QByteArray(R"({"id":"i-1","prescription_id":"rx-1","medicine_name_snapshot":"Cough syrup",)"
                   R"("strength_snapshot":"","dosage":null,"frequency":null,"duration":"5",)"
                   R"("duration_unit":null,"route":null,"instructions":null})"));

    // The invoice number is set but must not be sent. Like an appointment, an invoice sends
    // created_by even when the user is empty.
    InvoicesTableData invoice {};
    invoice.id = u"inv-1"_s;
    invoice.invoiceNumber = u"INV-1"_s;
    invoice.patientId = u"p-1"_s;
    invoice.totalAmount = 999.5;
    invoice.status = u"pending"_s;
    EXPECT_EQ(upsertBody(invoice, QString()),
        QByteArray(R"({"id":"inv-1","patient_id":"p-1","visit_id":null,"total_amount":999.5,)"
                   R"("status":"pending","notes":null,"diagnosis":null,"created_by":""})"));

    // A report whose file is not uploaded yet sends no path, so it cannot erase a stored one.
    LabReportsTableData report {};
    // Both file_path and file_name are absent from the expected body, while the unset visit_id is
    // null and the empty summary turns into null. The uploader is sent even when empty.
    report.id = u"lr-1"_s;
    report.patientId = u"p-1"_s;
    report.reportType = u"General"_s;
    report.status = u"pending"_s;
    report.summary = u""_s;
    EXPECT_EQ(upsertBody(report, QString()),
        QByteArray(R"({"id":"lr-1","patient_id":"p-1","visit_id":null,"report_type":"General",)"
                   R"("status":"pending","summary":null,"uploaded_by":""})"));

    MedicinesTableData medicine {};
    medicine.id = u"m-1"_s;
    medicine.medicineName = u"Ors"_s;
    medicine.isActive = true;
    // A negative stock is a value like any other here: it is neither clamped to zero nor turned
    // into null.
    medicine.stockQuantity = -2;
    EXPECT_EQ(upsertBody(medicine, QString()),
        QByteArray(R"({"id":"m-1","medicine_name":"Ors","generic_name":null,"strength":null,)"
                   R"("dosage_form":null,"manufacturer":null,"instructions":null,"is_active":true,)"
                   R"("stock_quantity":-2,"low_stock_threshold":null,"unit":null})"));
}

// A backend row, stored as the pull stores it and read back as the push reads it.
template<class Record, class Table>
typename Table::Data pulledRow(AppDatabase &db, const Table &table, const QString &name)
{
    // Goes through the record type's own JSON reader, so a field lost in reading, storing or
    // selecting shows up as a wrong body in the caller.
    const Record record = Record::fromJson(backendRow(name));
    // The row is filed under the clinic c-1 given here. The bodies carry no clinic, so this id
    // does not show in them.
    await(db.upsertRow(table, local_rows::toRow(record, u"c-1"_s)));
    auto stored = await(db.select(table).where(columnEquals(table.id(), record->id)).getSingleOrNull());
    // An ASSERT cannot be used in a function that returns a value. A missing row is reported with
    // its table's name, and an empty row is returned so that the other tables are still checked.
    EXPECT_TRUE(stored) << name.toStdString();
    return stored.value_or(typename Table::Data {});
}

// Prescriptions, their items, medicines, invoice items and doctors are given a user too, yet their
// bodies have no author key. The lab report has a stored file, so here its path and name are sent.
TEST_F(UpsertBodies, EveryTablesPulledRowGoesOutAgainWithEveryKeyInColumnOrder)
{
    AppDatabase &local = *db;
    // Times leave as the device stores them (to the microsecond, local); an author kept in the row
    // goes before the signed-in user.
    const struct
    {
        QString table;
        // Built while the array is being filled, so each row is stored and read back before the
        // first comparison runs.
        QByteArray body;
        QByteArray expected;
    } cases[] = {
        { u"patients"_s,
            upsertBody(pulledRow<Patient>(local, local.patientsTable(), u"patients"_s), u"u-admin"_s),
            R"({"id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b","full_name":"Ayesha Khan",)"
            R"("mobile":"03001234567","cnic":"35202-1234567-1","date_of_birth":"1990-04-12","age":34,)"
            R"("gender":"female","blood_group":"B+","address":"12 Mall Road, Lahore","allergies":null,)"
            R"("emergency_contact":"03111234567","notes":null,"created_by":"u-admin"})" },
        { u"visits"_s, upsertBody(pulledRow<Visit>(local, local.visitsTable(), u"visits"_s), u"u-doc"_s),
            R"({"id":"7c9d1e2f-1111-4222-8333-444455556666",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("doctor_id":"d0c70000-aaaa-4bbb-8ccc-dddddddddddd",)"
            R"("chief_complaint":"Fever for three days","symptoms":"Headache, body ache",)"
            R"("diagnosis":"Viral fever","blood_pressure":"120/80","pulse":"88","temperature":"101.2 F",)"
            R"("oxygen_saturation":"98","weight":"62 kg","height":null,"doctor_notes":null,)"
            R"("follow_up_date":"2024-05-08","visit_type":"consultation","created_by":"u-doc"})" },
        { u"prescriptions"_s,
            upsertBody(
                pulledRow<Prescription>(local, local.prescriptionsTable(), u"prescriptions"_s), u"u-doc"_s),
            R"({"id":"a1b2c3d4-2222-4333-8444-555566667777",)"
            R"("visit_id":"7c9d1e2f-1111-4222-8333-444455556666",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b","doctor_id":null,)"
            R"("prescription_date":"2024-05-01T11:30:12.345678","instructions":"Plenty of fluids"})" },
        { u"prescription_items"_s,
            upsertBody(
                pulledRow<PrescriptionItem>(local, local.prescriptionItemsTable(), u"prescription_items"_s),
                u"u-doc"_s),
            R"({"id":"b2c3d4e5-3333-4444-8555-666677778888",)"
            R"("prescription_id":"a1b2c3d4-2222-4333-8444-555566667777",)"
            R"("medicine_name_snapshot":"Paracetamol","strength_snapshot":"","dosage":"1 tablet",)"
            R"("frequency":"TDS","duration":"5","duration_unit":"days","route":"oral",)"
            R"("instructions":null})" },
        { u"lab_reports"_s,
            upsertBody(pulledRow<LabReport>(local, local.labReportsTable(), u"lab_reports"_s), u"u-lab"_s),
            R"({"id":"c3d4e5f6-4444-4555-8666-777788889999",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b","visit_id":null,"report_type":"CBC",)"
            R"("status":"reviewed","summary":"Hb 11.2",)"
            R"("file_path":"9f8e7d6c-5b4a-4321-8765-0fedcba98765/c3d4e5f6-4444-4555-8666-777788889999/cbc.pdf",)"
            R"("file_name":"cbc.pdf","uploaded_by":"u-lab"})" },
        { u"medicines"_s,
            upsertBody(pulledRow<Medicine>(local, local.medicinesTable(), u"medicines"_s), u"u-ph"_s),
            R"({"id":"d4e5f6a7-5555-4666-8777-88889999aaaa","medicine_name":"Amoxicillin",)"
            R"("generic_name":"Amoxicillin trihydrate","strength":"500 mg","dosage_form":"capsule",)"
            R"("manufacturer":null,"instructions":"After meals","is_active":true,"stock_quantity":120,)"
            R"("low_stock_threshold":20,"unit":"capsules"})" },
        { u"medicine_dispenses"_s,
            upsertBody(
                pulledRow<MedicineDispense>(local, local.medicineDispensesTable(), u"medicine_dispenses"_s),
                u"u-ph"_s),
            R"({"id":"e5f6a7b8-6666-4777-8888-9999aaaabbbb",)"
            R"("prescription_item_id":"b2c3d4e5-3333-4444-8555-666677778888",)"
            R"("medicine_id":"d4e5f6a7-5555-4666-8777-88889999aaaa",)"
            R"("medicine_name_snapshot":"Amoxicillin","quantity_dispensed":15,)"
            R"("dispensed_at":"2024-05-01T12:05:00.000001",)"
            R"("dispensed_by":"0a1b2c3d-0000-4000-8000-00000000a003"})" },
        { u"appointments"_s,
            upsertBody(
                pulledRow<Appointment>(local, local.appointmentsTable(), u"appointments"_s), u"u-rec"_s),
            R"({"id":"f6a7b8c9-7777-4888-8999-aaaabbbbcccc",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("scheduled_at":"2024-05-10T06:30:00.000Z","status":"confirmed","reason":"Follow-up",)"
            R"("notes":null,"doctor_name":"Dr. Imran","created_by":"u-rec"})" },
        { u"invoices"_s,
            upsertBody(pulledRow<Invoice>(local, local.invoicesTable(), u"invoices"_s), u"u-rec"_s),
            R"({"id":"a7b8c9d0-8888-4999-8aaa-bbbbccccdddd",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("visit_id":"7c9d1e2f-1111-4222-8333-444455556666","total_amount":1500,"status":"paid",)"
            R"("notes":"Cash","diagnosis":null,"created_by":"u-rec"})" },
        { u"invoice_items"_s,
            upsertBody(
                pulledRow<InvoiceItem>(local, local.invoiceItemsTable(), u"invoice_items"_s), u"u-rec"_s),
            R"({"id":"b8c9d0e1-9999-4aaa-8bbb-ccccddddeeee",)"
            R"("invoice_id":"a7b8c9d0-8888-4999-8aaa-bbbbccccdddd","item_name":"Consultation",)"
            R"("category":"consultation","quantity":1,"unit_price":1250.5})" },
        { u"doctors"_s,
            upsertBody(pulledRow<Doctor>(local, local.doctorsTable(), u"doctors"_s), u"u-admin"_s),
            R"({"id":"d0c70000-aaaa-4bbb-8ccc-dddddddddddd","full_name":"Imran Ali",)"
            R"("specialization":"Cardiology","qualification":"MBBS, FCPS","phone":null,)"
            R"("email":"imran@clinic.pk","is_active":false})" },
        { u"expenses"_s,
            upsertBody(pulledRow<Expense>(local, local.expensesTable(), u"expenses"_s), u"u-acc"_s),
            R"({"id":"c9d0e1f2-aaaa-4bbb-8ccc-ddddeeeeffff","category":"Utilities","amount":4500.75,)"
            R"("expense_date":"2024-05-01T02:00:00.000","description":"Electricity bill",)"
            R"("payment_method":null,"recorded_by":"0a1b2c3d-0000-4000-8000-00000000a001"})" },
    };
    // The trace adds the table's name to a failure, and EXPECT lets the loop go on, so one run
    // shows all tables that differ.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(c.body, c.expected);
    }
}

} // namespace
} // namespace tovira
