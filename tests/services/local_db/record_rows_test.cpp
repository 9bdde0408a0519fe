#include "sql_test_database.h"

#include "services/local_db/local_row_records.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// A time with a fraction of a second, before and after the epoch: the database keeps it whole.
const DateTime created = DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'654'321);
const DateTime born = DateTime::fromMicrosecondsSinceEpoch(-400'000'000'250'000);

template<class Table>
std::optional<typename Table::Data> stored(test::SqlTestDatabase &db, const Table &table, const QString &id)
{
    return test::await(db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull());
}

TEST(RecordRows, APatientWrittenAndReadBackKeepsEveryFieldAndTheLocalColumns)
{
    test::SqlTestDatabase db;
    const Patient patient({ .id = u"p1"_s,
        .patientNumber = u"P-0007"_s,
        .fullName = u"Ayesha Khan"_s,
        .mobile = u"03001234567"_s,
        .cnic = u"35202-1234567-1"_s,
        .dateOfBirth = born,
        .age = 42,
        .gender = u"female"_s,
        .bloodGroup = u"B+"_s,
        .address = u"Lahore"_s,
        .allergies = u"penicillin"_s,
        .emergencyContact = u"03007654321"_s,
        .notes = u"first visit"_s,
        .createdAt = created,
        .updatedAt = created.addSecs(5) });
    auto first = local_rows::toRow(patient, u"c1"_s);
    first.createdBy = u"u1"_s;
    first.deviceId = u"d1"_s;
    first.localOp = u"insert"_s;
    test::await(db.upsertRow(db.patientsTable(), first));

    // A later write of the record (a pull, a write-back) leaves the local-only columns alone.
    const auto again = local_rows::toRow(patient, u"c1"_s);
    EXPECT_FALSE(again.createdBy.isPresent());
    EXPECT_FALSE(again.deviceId.isPresent());
    test::await(db.upsertRow(db.patientsTable(), again));

    const auto row = stored(db, db.patientsTable(), u"p1"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->clinicId, u"c1"_s);
    EXPECT_EQ(row->localOp, u"none"_s);
    EXPECT_EQ(row->createdBy, u"u1"_s);
    EXPECT_EQ(row->deviceId, u"d1"_s);
    EXPECT_EQ(row->patientNumber, u"P-0007"_s);
    EXPECT_EQ(row->createdAt, local_rows::storedTime(created));
    EXPECT_EQ(row->dateOfBirth, local_rows::storedTime(born));
    // Everything the record carries comes back as it was written.
    EXPECT_EQ(local_rows::toRow(local_rows::toRecord(*row), row->clinicId), again);
    EXPECT_EQ(local_rows::toRecord(*row).fields().allergies, u"penicillin"_s);
}

TEST(RecordRows, TheColumnsThatDifferFromTheirRecordFieldConvertBothWays)
{
    test::SqlTestDatabase db;
    // A patient not yet numbered: the empty number is stored as NULL and read back empty.
    const Patient unnumbered({ .id = u"p2"_s,
        .fullName = u"Bilal"_s,
        .mobile = u"0300"_s,
        .createdAt = created,
        .updatedAt = created });
    const auto patientRow = local_rows::toRow(unnumbered, u"c1"_s);
    EXPECT_TRUE(patientRow.patientNumber.isNull());
    test::await(db.upsertRow(db.patientsTable(), patientRow));
    const auto readPatient = stored(db, db.patientsTable(), u"p2"_s);
    ASSERT_TRUE(readPatient);
    EXPECT_EQ(readPatient->patientNumber, std::nullopt);
    EXPECT_EQ(local_rows::toRecord(*readPatient)->patientNumber, QString());

    // An invoice's created_at lives in issued_at; the joined patient name and the items are not
    // columns and read back empty.
    Invoice::Fields invoiceFields { .id = u"i1"_s,
        .patientId = u"p2"_s,
        .patientName = u"Bilal"_s,
        .createdAt = created,
        .updatedAt = created.addSecs(60),
        .totalAmount = 1500.0,
        .status = u"paid"_s };
    invoiceFields.items.append(InvoiceItem({ .id = u"ii1"_s, .invoiceId = u"i1"_s, .createdAt = created }));
    const auto invoiceRow = local_rows::toRow(Invoice(invoiceFields), u"c1"_s);
    EXPECT_EQ(invoiceRow.issuedAt.value(), local_rows::storedTime(created));
    test::await(db.upsertRow(db.invoicesTable(), invoiceRow));
    const auto readInvoice = stored(db, db.invoicesTable(), u"i1"_s);
    ASSERT_TRUE(readInvoice);
    const Invoice::Fields back = local_rows::toRecord(*readInvoice).fields();
    EXPECT_EQ(back.createdAt, local_rows::storedTime(created));
    EXPECT_EQ(back.updatedAt, local_rows::storedTime(created.addSecs(60)));
    EXPECT_EQ(back.totalAmount, 1500.0);
    EXPECT_EQ(back.status, u"paid"_s);
    EXPECT_EQ(back.patientName, QString());
    EXPECT_TRUE(back.items.isEmpty());

    // A lab report's cached file path and uploader stay on the device.
    const auto labRow = local_rows::toRow(
        LabReport({ .id = u"l1"_s, .patientId = u"p2"_s, .createdAt = created, .updatedAt = created }),
        u"c1"_s);
    EXPECT_FALSE(labRow.localFilePath.isPresent());
    EXPECT_FALSE(labRow.uploadedBy.isPresent());
    EXPECT_EQ(labRow.reportType.value(), u"General"_s);
}

} // namespace
} // namespace tovira
