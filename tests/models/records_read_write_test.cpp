/*
 * Feeds rows shaped like the backend's to the fromJson of each record type and checks what comes
 * out. The cases start from backendRow(table), an intact row, and change or drop keys in it. Three
 * outcomes are covered: values taken from the row, defaults used where a key is missing or null,
 * and a JsonFormatError naming the key that does not fit. A fixture fixes the local time zone
 * first, because plain dates and appointment times are read as local time.
 */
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

// QCborMap::value also gives Undefined for a key that is not there, so this value stands for a
// missing key, as opposed to one that is present and null.
const QCborValue removed = QCborValue(QCborValue::Undefined);

class BackendRows : public ::testing::Test
{
protected:
    // Pinning the zone makes local results the same on every machine. With Berlin on summer time,
    // local midnight of 1990-04-12 is 22:00 UTC on the day before.
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin")); }
    // The zone is global state, so it has to be put back or later tests in the same process would
    // run in Berlin time.
    void TearDown() override { LocalTimeZone::reset(); }
};

TEST_F(BackendRows, ReadsValuesAsTheBackendSendsThem)
{
    const Patient patient = Patient::fromJson(backendRow(u"patients"_s));
    EXPECT_EQ(patient->patientNumber, u"P-000123"_s);
    EXPECT_EQ(patient->age, 34);
    // No value and empty text are different results: allergies comes out as nullopt, notes as an
    // empty string.
    EXPECT_EQ(patient->allergies, std::nullopt);
    EXPECT_EQ(patient->notes, u""_s);
    ASSERT_TRUE(patient->dateOfBirth.has_value());
    EXPECT_FALSE(patient->dateOfBirth->isUtc()); // a date alone is local midnight
    EXPECT_EQ(*patient->dateOfBirth, DateTime::localMidnight(QDate(1990, 4, 12)));
    EXPECT_TRUE(patient->createdAt.isUtc()); // time stamps stay in UTC
    // Microseconds survive the reading. The text form shows six fractional digits here, but three
    // for the whole second in updatedAt.
    EXPECT_EQ(patient->createdAt.toIso8601String(), u"2024-05-01T09:15:30.123456Z"_s);
    EXPECT_EQ(patient->updatedAt.toIso8601String(), u"2024-05-02T10:00:00.000Z"_s);

    const Visit visit = Visit::fromJson(backendRow(u"visits"_s));
    // The creation time takes the place of a null update time; the next test checks the same rule
    // on a patient whose key is absent.
    EXPECT_EQ(visit->updatedAt, visit->createdAt); // "updated_at" null
    EXPECT_EQ(visit->height, u""_s);
    EXPECT_EQ(visit->followUpDate->toDateString(), u"2024-05-08"_s);

    EXPECT_TRUE(Prescription::fromJson(backendRow(u"prescriptions"_s))->items.isEmpty());

    const Appointment appointment = Appointment::fromJson(backendRow(u"appointments"_s));
    // The time is held as local time, so its text has no trailing Z. Half past eight in Berlin in
    // May is 06:30 UTC.
    EXPECT_FALSE(appointment->scheduledAt.isUtc());
    EXPECT_EQ(appointment->scheduledAt.toIso8601String(), u"2024-05-10T08:30:00.000"_s);
    EXPECT_EQ(appointment->patientName, u""_s);

    const Invoice invoice = Invoice::fromJson(backendRow(u"invoices"_s));
    EXPECT_EQ(invoice->totalAmount, 1500.0);
    EXPECT_EQ(invoice->invoiceNumber, u"INV-2024-0042"_s);
    EXPECT_TRUE(invoice->items.isEmpty());
    EXPECT_EQ(invoice->patientName, u""_s);

    const LabReport report = LabReport::fromJson(backendRow(u"lab_reports"_s));
    EXPECT_EQ(report->patientName, u""_s);
    EXPECT_TRUE(report.hasFile());

    const UserProfile profile = UserProfile::fromJson(backendRow(u"profiles"_s));
    EXPECT_EQ(profile->role, UserRole::admin);
    EXPECT_EQ(profile->phone, std::nullopt);
    // Both flags are the opposite of their defaults (dark mode off, notifications on), so this
    // passes only if the row's own values are read.
    EXPECT_TRUE(profile->darkMode);
    EXPECT_FALSE(profile->notificationsEnabled);
    EXPECT_EQ(profile->clinicId, u"9f8e7d6c-5b4a-4321-8765-0fedcba98765"_s);

    const Clinic clinic = Clinic::fromJson(backendRow(u"clinics"_s));
    EXPECT_EQ(clinic->inviteCode, u"CITY-4821"_s);

    const AppVersionInfo version = AppVersionInfo::fromJson(backendRow(u"app_versions"_s));
    EXPECT_EQ(version.latestVersion(), u"1.4.3"_s);
    EXPECT_EQ(version.downloadUrl(), u"https://example.com/tovira-1.4.3.exe"_s);
}

TEST_F(BackendRows, MissingKeysTakeTheirDefaults)
{
    // Takes keys out of a fresh row altogether, which is a different input from setting them to
    // null. Both kinds are mixed below.
    const auto without = [](const QString &table, std::initializer_list<QString> keys) {
        QCborMap row = backendRow(table);
        for (const auto &key : keys)
            row.remove(key);
        return row;
    };
    // One key is absent and the other null: the null number becomes empty text, and the absent
    // update time falls back to createdAt.
    const Patient patient = Patient::fromJson(
        withValue(without(u"patients"_s, { u"updated_at"_s }), u"patient_number"_s, QCborValue(nullptr)));
    EXPECT_EQ(patient->patientNumber, u""_s);
    EXPECT_EQ(patient->updatedAt, patient->createdAt);
    // Text that is not an ISO date gives no date of birth instead of an error. A number under the
    // same key does fail, as does unreadable text in created_at; see the cases of the next test.
    EXPECT_EQ(Patient::fromJson(withValue(backendRow(u"patients"_s), u"date_of_birth"_s, u"12/04/1990"_s))
                  ->dateOfBirth,
        std::nullopt);

    const Medicine medicine
        = Medicine::fromJson(withValue(without(u"medicines"_s, { u"stock_quantity"_s, u"is_active"_s }),
            u"low_stock_threshold"_s, QCborValue(nullptr)));
    EXPECT_EQ(medicine->stockQuantity, 0);
    EXPECT_TRUE(medicine->isActive);
    EXPECT_EQ(medicine->lowStockThreshold, std::nullopt);
    // Fractional stock is cut toward zero, not rounded or floored: 12.7 gives 12, and -3.9 gives
    // -3 where flooring would give -4. This leniency belongs to the field, since a patient's age
    // refuses even 34.0.
    for (const auto &[stock, whole] : { std::pair(12.7, 12), std::pair(-3.9, -3), std::pair(12.0, 12) }) {
        SCOPED_TRACE(stock);
        EXPECT_EQ(Medicine::fromJson(withValue(backendRow(u"medicines"_s), u"stock_quantity"_s, stock))
                      ->stockQuantity,
            whole);
    }

    const LabReport report
        = LabReport::fromJson(without(u"lab_reports"_s, { u"report_type"_s, u"status"_s }));
    EXPECT_EQ(report->reportType, u"General"_s);
    EXPECT_EQ(report->status, u"pending"_s);

    EXPECT_EQ(Appointment::fromJson(without(u"appointments"_s, { u"status"_s }))->status, u"scheduled"_s);

    const Invoice invoice = Invoice::fromJson(without(u"invoices"_s, { u"total_amount"_s, u"status"_s }));
    EXPECT_EQ(invoice->totalAmount, 0.0);
    EXPECT_EQ(invoice->status, u"pending"_s);

    const InvoiceItem item = InvoiceItem::fromJson(
        without(u"invoice_items"_s, { u"item_name"_s, u"quantity"_s, u"unit_price"_s }));
    // Without these three keys the item still counts as one unit at price 0.0, so it adds nothing
    // to a sum.
    EXPECT_EQ(item->itemName, u"Unknown Item"_s);
    EXPECT_EQ(item->quantity, 1);
    EXPECT_EQ(item->unitPrice, 0.0);

    EXPECT_TRUE(Doctor::fromJson(without(u"doctors"_s, { u"is_active"_s }))->isActive);

    const UserProfile profile = UserProfile::fromJson(
        without(u"profiles"_s, { u"is_active"_s, u"dark_mode"_s, u"notifications_enabled"_s }));
    EXPECT_TRUE(profile->isActive);
    EXPECT_FALSE(profile->darkMode);
    EXPECT_TRUE(profile->notificationsEnabled);
    // Role names are matched with their case, and text that matches no role gives receptionist,
    // not an error. A role that is missing, null or a number fails instead.
    EXPECT_EQ(UserProfile::fromJson(withValue(backendRow(u"profiles"_s), u"role"_s, u"Admin"_s))->role,
        UserRole::receptionist);

    EXPECT_TRUE(Clinic::fromJson(without(u"clinics"_s, { u"is_active"_s }))->isActive);
    // Release notes may be left out, yet a number in their place is refused below.
    EXPECT_NO_THROW((void)AppVersionInfo::fromJson(without(u"app_versions"_s, { u"release_notes"_s })));
}

TEST_F(BackendRows, RowsThatDoNotFitFailOnTheirKey)
{
    // The record types share no base here, so each reader is wrapped in one signature and looked
    // up by table name. A case for a table without an entry makes at() throw std::out_of_range,
    // which the catch below does not handle, so a new table needs a reader first.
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
    // Each case spoils a single key of an intact row, and that key is the one the error must name.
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
        // Prints the case as table.key, for example patients.age, with any failure inside the
        // loop.
        SCOPED_TRACE(QString(c.table + u'.' + c.key).toStdString());
        try {
            readers.at(c.table)(withValue(backendRow(c.table), c.key, c.value));
            // This failure is not fatal, so the remaining cases still run. An exception of another
            // type would leave the loop and end the test.
            ADD_FAILURE() << "read without failing";
        } catch (const JsonFormatError &error) {
            // Comparing the key shows that the row failed for the spoiled value and not for
            // something else in it.
            EXPECT_EQ(error.key(), c.key);
        }
    }
}

// A row is read in the order of the record's fields, so of two broken keys the earlier field's
// is the one reported, by the record and by the pull's reading alike.
TEST_F(BackendRows, TheFirstBrokenFieldIsTheOneReported)
{
    // Three keys are broken, and updated_at is spoiled first, from the inside out. Reporting
    // full_name therefore follows field order, not the order in which the changes were made.
    const QCborMap row = withValue(
        withValue(withValue(backendRow(u"patients"_s), u"updated_at"_s, 5), u"full_name"_s, removed),
        u"cnic"_s, true);
    // Both ways of reading get the same row and must agree on the key.
    for (const auto &read : std::initializer_list<std::function<void()>> {
             [&] { (void)Patient::fromJson(row); }, [&] { (void)Patient::readFields(row); } }) {
        try {
            read();
            ADD_FAILURE() << "read without failing";
        } catch (const JsonFormatError &error) {
            EXPECT_EQ(error.key(), u"full_name"_s);
        }
    }
}

} // namespace
