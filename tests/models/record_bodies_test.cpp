/*
 * Compares the JSON that models send for an insert with exact expected text, so a key that is
 * added, dropped, renamed or moved fails a test. The records set the fields a case is about, and
 * the rest of the body shows the model's defaults. SetUp fixes the local time zone and makes one
 * time stamp that the tests share; TearDown puts the zone back, because it is a global setting
 * that would reach other tests.
 */
#include "core/utils/local_time_zone.h"
#include "models/appointment.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/medicine_dispense.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/prescription_item.h"
#include "models/visit.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;

namespace {

// Records as screens build them, with fields the user left empty or cleared: those are sent
// as null so that an upsert clears an old backend value; authors keep their own rules.
class RecordBodies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The zone must be set before the stamp is made from local time. Berlin is two hours ahead
        // of UTC on 1 May, so 14:03:07.120 here is 12:03:07.120 in UTC.
        LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin"));
        stamp = DateTime::fromLocal(QDate(2024, 5, 1), QTime(14, 3, 7, 120));
    }
    void TearDown() override { LocalTimeZone::reset(); }

    DateTime stamp;
};

// Empty text is not treated alike in all columns: an empty cnic goes out as null, while an empty
// gender and an address of two spaces are sent as they are. The patient number and both time
// stamps are set on the record but have no key in the body. The date of birth is written as a
// plain date.
TEST_F(RecordBodies, PatientSendsClearedFieldsAsNullAndNeverServerColumns)
{
    const Patient patient(Patient::Fields {
        .id = u"p-1"_s,
        .patientNumber = u"P-7"_s,
        .fullName = u"Bilal"_s,
        .mobile = u"0300"_s,
        .cnic = u""_s,
        .dateOfBirth = DateTime::localMidnight(QDate(1990, 4, 12)),
        .gender = u""_s,
        .address = u"  "_s,
        .createdAt = stamp,
        .updatedAt = stamp,
    });
    EXPECT_EQ(patient.toInsertJson(u"u-1"_s).toJson(),
        QByteArray(
            R"({"id":"p-1","full_name":"Bilal","mobile":"0300","cnic":null,"date_of_birth":"1990-04-12",)"
            R"("age":null,"gender":"","blood_group":null,"address":"  ","allergies":null,)"
            R"("emergency_contact":null,"notes":null,"created_by":"u-1"})"));
}

// The record's own patient and doctor differ from the arguments, so "p-arg" and null in the body
// show that the arguments win, even when the doctor argument is absent. With a null author the
// created_by key is left out.
TEST_F(RecordBodies, VisitTakesPatientDoctorAndAuthorFromItsArguments)
{
    const Visit visit(Visit::Fields {
        .id = u"v-1"_s,
        .patientId = u"p-own"_s,
        .doctorId = u"d-own"_s,
        .visitDate = stamp,
        .diagnosis = u"Flu"_s,
        .followUpDate = DateTime::localMidnight(QDate(2024, 5, 8)),
    });
    EXPECT_EQ(
        visit.toInsertJson({ .createdBy = QString(), .doctorId = std::nullopt, .patientId = u"p-arg"_s })
            .toJson(),
        QByteArray(
            R"({"id":"v-1","patient_id":"p-arg","doctor_id":null,"chief_complaint":null,"symptoms":null,)"
            R"("diagnosis":"Flu","blood_pressure":null,"pulse":null,"temperature":null,)"
            R"("oxygen_saturation":null,"weight":null,"height":null,"doctor_notes":null,)"
            R"("follow_up_date":"2024-05-08","visit_type":null})"));
}

TEST_F(RecordBodies, TimesAreWrittenAsHeld)
{
    const auto prescription = [](const DateTime &date) {
        return Prescription(Prescription::Fields {
                                .id = u"rx-1"_s,
                                .visitId = u"v-1"_s,
                                .patientId = u"p-1"_s,
                                .prescriptionDate = date,
                                .items = { PrescriptionItem(PrescriptionItem::Fields { .id = u"i-1"_s }) },
                            })
            .toInsertJson()
            .value(u"prescription_date"_s)
            .toString();
    };
    // A local time is written without a zone mark; the same moment in UTC ends in Z and reads two
    // hours earlier.
    EXPECT_EQ(prescription(stamp), u"2024-05-01T14:03:07.120"_s);
    EXPECT_EQ(prescription(stamp.toUtc()), u"2024-05-01T12:03:07.120Z"_s);

    const MedicineDispense dispense(MedicineDispense::Fields {
        .id = u"md-1"_s,
        .medicineId = u"m-1"_s,
        .medicineNameSnapshot = u"Amoxicillin"_s,
        .quantityDispensed = 2,
        .dispensedAt = stamp.addMicroseconds(5),
        .dispensedBy = u"u-own"_s,
    });
    // The five added microseconds lengthen the fraction to six digits, .120005, where whole
    // milliseconds take three. The null author leaves out the dispensed_by key, although the
    // record itself holds "u-own".
    EXPECT_EQ(dispense.toInsertJson(QString()).toJson(),
        QByteArray(R"({"id":"md-1","medicine_id":"m-1","medicine_name_snapshot":"Amoxicillin",)"
                   R"("quantity_dispensed":2,"dispensed_at":"2024-05-01T14:03:07.120005"})"));

    const Expense expense(Expense::Fields {
        .id = u"e-1"_s,
        .category = u"Rent"_s,
        .amount = 50000,
        .expenseDate = DateTime::localMidnight(QDate(2024, 5, 1)),
        .recordedBy = u"u-own"_s,
    });
    // A whole amount is written without a decimal point. The recorded_by key is left out for a
    // null author and takes the argument when there is one, not the record's "u-own".
    EXPECT_EQ(expense.toInsertJson(QString()).toJson(),
        QByteArray(R"({"id":"e-1","category":"Rent","amount":50000,"expense_date":"2024-05-01T00:00:00.000",)"
                   R"("description":null,"payment_method":null})"));
    EXPECT_EQ(expense.toInsertJson(u"u-2"_s).value(u"recorded_by"_s).toString(), u"u-2"_s);

    // The one time sent in UTC whatever its mark.
    const Appointment appointment(
        Appointment::Fields { .id = u"a-1"_s, .patientId = u"p-1"_s, .scheduledAt = stamp });
    // The local 14:03 goes out as 12:03 with a Z. Unlike the expense, an appointment with a null
    // author keeps its created_by key and sends an empty string.
    EXPECT_EQ(appointment.toInsertJson(QString()).toJson(),
        QByteArray(R"({"id":"a-1","patient_id":"p-1","scheduled_at":"2024-05-01T12:03:07.120Z",)"
                   R"("status":"scheduled","reason":null,"notes":null,"doctor_name":null,"created_by":""})"));
}

TEST_F(RecordBodies, LinesInvoicesAndReportsKeepTheirOwnRules)
{
    const PrescriptionItem line(PrescriptionItem::Fields {
        .id = u"i-1"_s,
        .prescriptionId = u"rx-1"_s,
        .medicineNameSnapshot = u"Cough syrup"_s,
        .strengthSnapshot = u""_s,
        .dosage = u""_s,
        .duration = u"5"_s,
    });
    // The two empty fields part ways: the strength snapshot stays an empty string, while the
    // dosage becomes null.
    EXPECT_EQ(line.toInsertJson().toJson(),
        QByteArray(R"({"id":"i-1","prescription_id":"rx-1","medicine_name_snapshot":"Cough syrup",)"
                   R"("strength_snapshot":"","dosage":null,"frequency":null,"duration":"5",)"
                   R"("duration_unit":null,"route":null,"instructions":null})"));

    const Invoice invoice(Invoice::Fields {
        .id = u"inv-1"_s,
        .invoiceNumber = u"INV-1"_s,
        .patientId = u"p-1"_s,
        .patientName = u"Bilal"_s,
        .totalAmount = 999.5,
        .items = { InvoiceItem(InvoiceItem::Fields { .id = u"ii-1"_s }) },
    });
    // The invoice number, the patient's name and the invoice's items are set on the record but are
    // not part of this body.
    EXPECT_EQ(invoice.toInsertJson(QString()).toJson(),
        QByteArray(R"({"id":"inv-1","patient_id":"p-1","visit_id":null,"total_amount":999.5,)"
                   R"("status":"pending","notes":null,"diagnosis":null,"created_by":""})"));

    // A report whose file is not uploaded yet sends no path, so it cannot erase a stored one.
    const LabReport report(LabReport::Fields { .id = u"lr-1"_s, .patientId = u"p-1"_s, .summary = u""_s });
    // The file path key is left out, not sent as null, while the empty summary does become null.
    // The report type and the status are the model's defaults.
    EXPECT_EQ(report.toInsertJson(QString()).toJson(),
        QByteArray(R"({"id":"lr-1","patient_id":"p-1","visit_id":null,"report_type":"General",)"
                   R"("status":"pending","summary":null,"uploaded_by":""})"));

    const Medicine medicine(
        Medicine::Fields { .id = u"m-1"_s, .medicineName = u"Ors"_s, .stockQuantity = -2 });
    // A negative stock is sent as it stands and not raised to zero. The unset threshold goes out
    // as null, and is_active is true by default.
    EXPECT_EQ(medicine.toInsertJson().toJson(),
        QByteArray(R"({"id":"m-1","medicine_name":"Ors","generic_name":null,"strength":null,)"
                   R"("dosage_form":null,"manufacturer":null,"instructions":null,"is_active":true,)"
                   R"("stock_quantity":-2,"low_stock_threshold":null,"unit":null})"));
}

} // namespace
