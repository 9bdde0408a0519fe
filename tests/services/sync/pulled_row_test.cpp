#include "core/utils/local_time_zone.h"
#include "models/backend_rows.h"
#include "models/json_row.h"
#include "services/local_db/local_row_records.h"
#include "services/sync/pulled_row.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::backendRow;
using test::withValue;

// The pull stores what the record's reading and its row mapping together would store: each
// table's realistic row and the same row with every optional key blanked give the same
// change-set both ways, and the watermark keeps the backend's fractions of a second.
// The backend table of a local one: the local name without its "_table".
QString backendName(const TableDescription &table)
{
    const QString &name = table.actualTableName();
    return name.endsWith(u"_table"_s) ? name.chopped(6) : name;
}

class PulledRows : public ::testing::Test
{
protected:
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Asia/Karachi")); }
    void TearDown() override { LocalTimeZone::reset(); }

    template<class Table, class Record>
    void expectSameAsRecordPath(const QCborMap &json)
    {
        const QString name = backendName(Table());
        PulledRow<Table> pulled = pulled_rows::read(json, &Record::Fields::createdAt);
        pulled.row.clinicId = u"c-1"_s;
        const Record record = Record::fromJson(json);
        EXPECT_EQ(pulled.row, local_rows::toRow(record, u"c-1"_s)) << qPrintable(name);
        EXPECT_EQ(pulled.watermark, record->createdAt) << qPrintable(name);
        EXPECT_EQ(pulled.id(), record->id) << qPrintable(name);
    }

    // The table's realistic row, then the same with every key blanked that the record may read
    // as absent or empty.
    template<class Table, class Record>
    void expectEveryRowSameAsRecordPath()
    {
        const QCborMap full = backendRow(backendName(Table()));
        ASSERT_FALSE(full.isEmpty()) << qPrintable(backendName(Table()));
        expectSameAsRecordPath<Table, Record>(full);
        QCborMap sparse = full;
        for (const auto &key : full.keys()) {
            const QCborMap without = withValue(full, key.toString(), QCborValue(QCborValue::Null));
            try {
                (void)Record::fromJson(without);
                sparse = withValue(sparse, key.toString(), QCborValue(QCborValue::Null));
            } catch (const JsonFormatError &) {
            }
        }
        expectSameAsRecordPath<Table, Record>(sparse);
    }
};

TEST_F(PulledRows, EveryTableStoresWhatItsRecordWould)
{
    expectEveryRowSameAsRecordPath<PatientsTableDescription, Patient>();
    expectEveryRowSameAsRecordPath<VisitsTableDescription, Visit>();
    expectEveryRowSameAsRecordPath<MedicinesTableDescription, Medicine>();
    expectEveryRowSameAsRecordPath<DoctorsTableDescription, Doctor>();
    expectEveryRowSameAsRecordPath<ExpensesTableDescription, Expense>();
    expectEveryRowSameAsRecordPath<PrescriptionsTableDescription, Prescription>();
    expectEveryRowSameAsRecordPath<PrescriptionItemsTableDescription, PrescriptionItem>();
    expectEveryRowSameAsRecordPath<MedicineDispensesTableDescription, MedicineDispense>();
    expectEveryRowSameAsRecordPath<AppointmentsTableDescription, Appointment>();
    expectEveryRowSameAsRecordPath<InvoicesTableDescription, Invoice>();
    expectEveryRowSameAsRecordPath<InvoiceItemsTableDescription, InvoiceItem>();
    expectEveryRowSameAsRecordPath<LabReportsTableDescription, LabReport>();
}

TEST_F(PulledRows, ABrokenRowNamesItsFirstBrokenKey)
{
    QCborMap row = withValue(backendRow(u"patients"_s), u"full_name"_s, QCborValue(12));
    row = withValue(row, u"created_at"_s, QCborValue(u"not a time"_s));
    try {
        (void)pulled_rows::read(row, &Patient::Fields::updatedAt);
        FAIL() << "a broken row was read";
    } catch (const JsonFormatError &error) {
        EXPECT_EQ(error.key(), u"full_name"_s);
    }
}

} // namespace
} // namespace tovira
