#include "backend_rows.h"

#include "core/utils/local_time_zone.h"
#include "models/app_version_info.h"
#include "models/appointment.h"
#include "models/clinic.h"
#include "models/doctor.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/invoice_item.h"
#include "models/json_row.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/medicine_dispense.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/prescription_item.h"
#include "models/user_profile.h"
#include "models/visit.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <limits>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::backendRow;
using tovira::test::withValue;

namespace {

const QCborValue removed = QCborValue(QCborValue::Undefined);

class BackendRows : public ::testing::Test
{
protected:
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin")); }
    void TearDown() override { LocalTimeZone::reset(); }
};

TEST_F(BackendRows, EveryRecordReadsItsRowAndWritesItBackInFieldOrder)
{
    const struct
    {
        QString table;
        std::function<QByteArray(const QCborMap &)> readAndWrite;
        QByteArray body;
    } cases[] = {
        { u"patients"_s,
            [](const QCborMap &r) { return Patient::fromJson(r).toInsertJson(u"u-admin"_s).toJson(); },
            R"({"id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b","full_name":"Ayesha Khan","mobile":"03001234567",)"
            R"("cnic":"35202-1234567-1","date_of_birth":"1990-04-12","age":34,"gender":"female","blood_group":"B+",)"
            R"("address":"12 Mall Road, Lahore","allergies":null,"emergency_contact":"03111234567","notes":null,)"
            R"("created_by":"u-admin"})" },
        { u"visits"_s,
            [](const QCborMap &r) {
                return Visit::fromJson(r)
                    .toInsertJson({ .createdBy = u"u-doc"_s, .doctorId = u"d-2"_s, .patientId = u"p-arg"_s })
                    .toJson();
            },
            R"({"id":"7c9d1e2f-1111-4222-8333-444455556666","patient_id":"p-arg","doctor_id":"d-2",)"
            R"("chief_complaint":"Fever for three days","symptoms":"Headache, body ache","diagnosis":"Viral fever",)"
            R"("blood_pressure":"120/80","pulse":"88","temperature":"101.2 F","oxygen_saturation":"98",)"
            R"("weight":"62 kg","height":null,"doctor_notes":null,"follow_up_date":"2024-05-08",)"
            R"("visit_type":"consultation","created_by":"u-doc"})" },
        { u"prescriptions"_s,
            [](const QCborMap &r) { return Prescription::fromJson(r).toInsertJson().toJson(); },
            R"({"id":"a1b2c3d4-2222-4333-8444-555566667777","visit_id":"7c9d1e2f-1111-4222-8333-444455556666",)"
            R"("patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b","doctor_id":null,)"
            R"("prescription_date":"2024-05-01T09:30:12.345678Z","instructions":"Plenty of fluids"})" },
        { u"prescription_items"_s,
            [](const QCborMap &r) { return PrescriptionItem::fromJson(r).toInsertJson().toJson(); },
            R"({"id":"b2c3d4e5-3333-4444-8555-666677778888","prescription_id":"a1b2c3d4-2222-4333-8444-555566667777",)"
            R"("medicine_name_snapshot":"Paracetamol","strength_snapshot":"","dosage":"1 tablet","frequency":"TDS",)"
            R"("duration":"5","duration_unit":"days","route":"oral","instructions":null})" },
        { u"lab_reports"_s,
            [](const QCborMap &r) { return LabReport::fromJson(r).toInsertJson(u"u-lab"_s).toJson(); },
            R"({"id":"c3d4e5f6-4444-4555-8666-777788889999","patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("visit_id":null,"report_type":"CBC","status":"reviewed","summary":"Hb 11.2",)"
            R"("file_path":"9f8e7d6c-5b4a-4321-8765-0fedcba98765/c3d4e5f6-4444-4555-8666-777788889999/cbc.pdf",)"
            R"("file_name":"cbc.pdf","uploaded_by":"u-lab"})" },
        { u"medicines"_s, [](const QCborMap &r) { return Medicine::fromJson(r).toInsertJson().toJson(); },
            R"({"id":"d4e5f6a7-5555-4666-8777-88889999aaaa","medicine_name":"Amoxicillin",)"
            R"("generic_name":"Amoxicillin trihydrate","strength":"500 mg","dosage_form":"capsule",)"
            R"("manufacturer":null,"instructions":"After meals","is_active":true,"stock_quantity":120,)"
            R"("low_stock_threshold":20,"unit":"capsules"})" },
        { u"medicine_dispenses"_s,
            [](const QCborMap &r) { return MedicineDispense::fromJson(r).toInsertJson(u"u-ph"_s).toJson(); },
            R"({"id":"e5f6a7b8-6666-4777-8888-9999aaaabbbb",)"
            R"("prescription_item_id":"b2c3d4e5-3333-4444-8555-666677778888",)"
            R"("medicine_id":"d4e5f6a7-5555-4666-8777-88889999aaaa","medicine_name_snapshot":"Amoxicillin",)"
            R"("quantity_dispensed":15,"dispensed_at":"2024-05-01T10:05:00.000001Z","dispensed_by":"u-ph"})" },
        { u"appointments"_s,
            [](const QCborMap &r) { return Appointment::fromJson(r).toInsertJson(u"u-rec"_s).toJson(); },
            R"({"id":"f6a7b8c9-7777-4888-8999-aaaabbbbcccc","patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("scheduled_at":"2024-05-10T06:30:00.000Z","status":"confirmed","reason":"Follow-up","notes":null,)"
            R"("doctor_name":"Dr. Imran","created_by":"u-rec"})" },
        { u"invoices"_s,
            [](const QCborMap &r) { return Invoice::fromJson(r).toInsertJson(u"u-rec"_s).toJson(); },
            R"({"id":"a7b8c9d0-8888-4999-8aaa-bbbbccccdddd","patient_id":"4b1e6f0a-3c2d-4e5f-9a8b-1c2d3e4f5a6b",)"
            R"("visit_id":"7c9d1e2f-1111-4222-8333-444455556666","total_amount":1500,"status":"paid","notes":"Cash",)"
            R"("diagnosis":null,"created_by":"u-rec"})" },
        { u"invoice_items"_s,
            [](const QCborMap &r) { return InvoiceItem::fromJson(r).toInsertJson().toJson(); },
            R"({"id":"b8c9d0e1-9999-4aaa-8bbb-ccccddddeeee","invoice_id":"a7b8c9d0-8888-4999-8aaa-bbbbccccdddd",)"
            R"("item_name":"Consultation","quantity":1,"unit_price":1250.5,"category":"consultation"})" },
        { u"doctors"_s, [](const QCborMap &r) { return Doctor::fromJson(r).toInsertJson().toJson(); },
            R"({"id":"d0c70000-aaaa-4bbb-8ccc-dddddddddddd","full_name":"Imran Ali","specialization":"Cardiology",)"
            R"("qualification":"MBBS, FCPS","phone":null,"email":"imran@clinic.pk","is_active":false})" },
        { u"expenses"_s,
            [](const QCborMap &r) { return Expense::fromJson(r).toInsertJson(u"u-acc"_s).toJson(); },
            R"({"id":"c9d0e1f2-aaaa-4bbb-8ccc-ddddeeeeffff","category":"Utilities","amount":4500.75,)"
            R"("expense_date":"2024-05-01T00:00:00.000Z","description":"Electricity bill","payment_method":null,)"
            R"("recorded_by":"u-acc"})" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        EXPECT_EQ(c.readAndWrite(backendRow(c.table)), c.body);
    }
}

TEST_F(BackendRows, ReadsValuesAsTheBackendSendsThem)
{
    const Patient patient = Patient::fromJson(backendRow(u"patients"_s));
    EXPECT_EQ(patient.patientNumber(), u"P-000123"_s);
    EXPECT_EQ(patient.age(), 34);
    EXPECT_EQ(patient.allergies(), std::nullopt);
    EXPECT_EQ(patient.notes(), u""_s);
    ASSERT_TRUE(patient.dateOfBirth().has_value());
    EXPECT_FALSE(patient.dateOfBirth()->isUtc()); // a date alone is local midnight
    EXPECT_EQ(*patient.dateOfBirth(), DateTime::localMidnight(QDate(1990, 4, 12)));
    EXPECT_TRUE(patient.createdAt().isUtc()); // time stamps stay in UTC
    EXPECT_EQ(patient.createdAt().toIso8601String(), u"2024-05-01T09:15:30.123456Z"_s);
    EXPECT_EQ(patient.updatedAt().toIso8601String(), u"2024-05-02T10:00:00.000Z"_s);

    const Visit visit = Visit::fromJson(backendRow(u"visits"_s));
    EXPECT_EQ(visit.updatedAt(), visit.createdAt()); // "updated_at" null
    EXPECT_EQ(visit.height(), u""_s);
    EXPECT_EQ(visit.followUpDate()->toDateString(), u"2024-05-08"_s);

    EXPECT_TRUE(Prescription::fromJson(backendRow(u"prescriptions"_s)).items().isEmpty());

    const Appointment appointment = Appointment::fromJson(backendRow(u"appointments"_s));
    EXPECT_FALSE(appointment.scheduledAt().isUtc());
    EXPECT_EQ(appointment.scheduledAt().toIso8601String(), u"2024-05-10T08:30:00.000"_s);
    EXPECT_EQ(appointment.patientName(), u""_s);

    const Invoice invoice = Invoice::fromJson(backendRow(u"invoices"_s));
    EXPECT_EQ(invoice.totalAmount(), 1500.0);
    EXPECT_EQ(invoice.invoiceNumber(), u"INV-2024-0042"_s);
    EXPECT_TRUE(invoice.items().isEmpty());
    EXPECT_EQ(invoice.patientName(), u""_s);

    const LabReport report = LabReport::fromJson(backendRow(u"lab_reports"_s));
    EXPECT_EQ(report.patientName(), u""_s);
    EXPECT_TRUE(report.hasFile());

    const UserProfile profile = UserProfile::fromJson(backendRow(u"profiles"_s));
    EXPECT_EQ(profile.role(), UserRole::admin);
    EXPECT_EQ(profile.phone(), std::nullopt);
    EXPECT_TRUE(profile.darkMode());
    EXPECT_FALSE(profile.notificationsEnabled());
    EXPECT_EQ(profile.clinicId(), u"9f8e7d6c-5b4a-4321-8765-0fedcba98765"_s);

    const Clinic clinic = Clinic::fromJson(backendRow(u"clinics"_s));
    EXPECT_EQ(clinic.inviteCode(), u"CITY-4821"_s);

    const AppVersionInfo version = AppVersionInfo::fromJson(backendRow(u"app_versions"_s));
    EXPECT_EQ(version.latestVersion(), u"1.4.3"_s);
    EXPECT_EQ(version.downloadUrl(), u"https://example.com/tovira-1.4.3.exe"_s);
}

TEST_F(BackendRows, MissingKeysTakeTheirDefaults)
{
    const auto without = [](const QString &table, std::initializer_list<QString> keys) {
        QCborMap row = backendRow(table);
        for (const auto &key : keys)
            row.remove(key);
        return row;
    };
    const Patient patient = Patient::fromJson(
        withValue(without(u"patients"_s, { u"updated_at"_s }), u"patient_number"_s, QCborValue(nullptr)));
    EXPECT_EQ(patient.patientNumber(), u""_s);
    EXPECT_EQ(patient.updatedAt(), patient.createdAt());
    EXPECT_EQ(Patient::fromJson(withValue(backendRow(u"patients"_s), u"date_of_birth"_s, u"12/04/1990"_s))
                  .dateOfBirth(),
        std::nullopt);

    const Medicine medicine
        = Medicine::fromJson(withValue(without(u"medicines"_s, { u"stock_quantity"_s, u"is_active"_s }),
            u"low_stock_threshold"_s, QCborValue(nullptr)));
    EXPECT_EQ(medicine.stockQuantity(), 0);
    EXPECT_TRUE(medicine.isActive());
    EXPECT_EQ(medicine.lowStockThreshold(), std::nullopt);
    for (const auto &[stock, whole] : { std::pair(12.7, 12), std::pair(-3.9, -3), std::pair(12.0, 12) }) {
        SCOPED_TRACE(stock);
        EXPECT_EQ(Medicine::fromJson(withValue(backendRow(u"medicines"_s), u"stock_quantity"_s, stock))
                      .stockQuantity(),
            whole);
    }

    const LabReport report
        = LabReport::fromJson(without(u"lab_reports"_s, { u"report_type"_s, u"status"_s }));
    EXPECT_EQ(report.reportType(), u"General"_s);
    EXPECT_EQ(report.status(), u"pending"_s);

    EXPECT_EQ(Appointment::fromJson(without(u"appointments"_s, { u"status"_s })).status(), u"scheduled"_s);

    const Invoice invoice = Invoice::fromJson(without(u"invoices"_s, { u"total_amount"_s, u"status"_s }));
    EXPECT_EQ(invoice.totalAmount(), 0.0);
    EXPECT_EQ(invoice.status(), u"pending"_s);

    const InvoiceItem item = InvoiceItem::fromJson(
        without(u"invoice_items"_s, { u"item_name"_s, u"quantity"_s, u"unit_price"_s }));
    EXPECT_EQ(item.itemName(), u"Unknown Item"_s);
    EXPECT_EQ(item.quantity(), 1);
    EXPECT_EQ(item.unitPrice(), 0.0);

    EXPECT_TRUE(Doctor::fromJson(without(u"doctors"_s, { u"is_active"_s })).isActive());

    const UserProfile profile = UserProfile::fromJson(
        without(u"profiles"_s, { u"is_active"_s, u"dark_mode"_s, u"notifications_enabled"_s }));
    EXPECT_TRUE(profile.isActive());
    EXPECT_FALSE(profile.darkMode());
    EXPECT_TRUE(profile.notificationsEnabled());
    EXPECT_EQ(UserProfile::fromJson(withValue(backendRow(u"profiles"_s), u"role"_s, u"Admin"_s)).role(),
        UserRole::receptionist);

    EXPECT_TRUE(Clinic::fromJson(without(u"clinics"_s, { u"is_active"_s })).isActive());
    EXPECT_NO_THROW((void)AppVersionInfo::fromJson(without(u"app_versions"_s, { u"release_notes"_s })));
}

TEST_F(BackendRows, RowsThatDoNotFitFailOnTheirKey)
{
    const std::map<QString, std::function<void(const QCborMap &)>> readers {
        { u"patients"_s, [](const QCborMap &r) { (void)Patient::fromJson(r); } },
        { u"visits"_s, [](const QCborMap &r) { (void)Visit::fromJson(r); } },
        { u"prescriptions"_s, [](const QCborMap &r) { (void)Prescription::fromJson(r); } },
        { u"medicines"_s, [](const QCborMap &r) { (void)Medicine::fromJson(r); } },
        { u"medicine_dispenses"_s, [](const QCborMap &r) { (void)MedicineDispense::fromJson(r); } },
        { u"appointments"_s, [](const QCborMap &r) { (void)Appointment::fromJson(r); } },
        { u"invoices"_s, [](const QCborMap &r) { (void)Invoice::fromJson(r); } },
        { u"invoice_items"_s, [](const QCborMap &r) { (void)InvoiceItem::fromJson(r); } },
        { u"doctors"_s, [](const QCborMap &r) { (void)Doctor::fromJson(r); } },
        { u"profiles"_s, [](const QCborMap &r) { (void)UserProfile::fromJson(r); } },
        { u"clinics"_s, [](const QCborMap &r) { (void)Clinic::fromJson(r); } },
        { u"app_versions"_s, [](const QCborMap &r) { (void)AppVersionInfo::fromJson(r); } },
    };
    const struct
    {
        QString table;
        QString key;
        QCborValue value;
    } cases[] = {
        { u"patients"_s, u"full_name"_s, removed },
        { u"patients"_s, u"mobile"_s, QCborValue(nullptr) },
        { u"patients"_s, u"id"_s, 42 },
        { u"patients"_s, u"age"_s, 34.0 }, // a real, even a whole one, is not an integer
        { u"patients"_s, u"age"_s, u"34"_s },
        { u"patients"_s, u"date_of_birth"_s, 19900412 },
        { u"patients"_s, u"cnic"_s, true },
        { u"patients"_s, u"created_at"_s, u"yesterday"_s },
        { u"patients"_s, u"created_at"_s, removed },
        { u"patients"_s, u"updated_at"_s, 5 },
        { u"visits"_s, u"visit_date"_s, removed },
        { u"prescriptions"_s, u"prescription_date"_s, u"2024-05-01T25:00:00Z"_s },
        { u"medicines"_s, u"stock_quantity"_s, u"12"_s },
        { u"medicines"_s, u"stock_quantity"_s, 1e300 },
        { u"medicines"_s, u"low_stock_threshold"_s, std::numeric_limits<double>::quiet_NaN() },
        { u"medicines"_s, u"is_active"_s, 1 },
        { u"medicine_dispenses"_s, u"quantity_dispensed"_s, removed },
        { u"medicine_dispenses"_s, u"quantity_dispensed"_s, QCborValue(nullptr) },
        { u"appointments"_s, u"scheduled_at"_s, u"soon"_s },
        { u"invoices"_s, u"total_amount"_s, u"1500"_s },
        { u"invoice_items"_s, u"quantity"_s, false },
        { u"doctors"_s, u"full_name"_s, removed },
        { u"profiles"_s, u"role"_s, removed },
        { u"profiles"_s, u"role"_s, QCborValue(nullptr) },
        { u"profiles"_s, u"role"_s, 1 },
        { u"profiles"_s, u"clinic_id"_s, removed },
        { u"clinics"_s, u"invite_code"_s, QCborValue(nullptr) },
        { u"app_versions"_s, u"platform"_s, removed },
        { u"app_versions"_s, u"release_notes"_s, 3 },
        { u"app_versions"_s, u"download_url"_s, removed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.table + u'.' + c.key).toStdString());
        try {
            readers.at(c.table)(withValue(backendRow(c.table), c.key, c.value));
            ADD_FAILURE() << "read without failing";
        } catch (const JsonFormatError &error) {
            EXPECT_EQ(error.key(), c.key);
        }
    }
}

} // namespace
