#include "sql_test_database.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

struct ExpectedTable
{
    QString name;
    QStringList primaryKey;
    QStringList columns;
};

const QString none = uR"("local_op" TEXT NOT NULL DEFAULT 'none')"_s;
const QString device = uR"("device_id" TEXT NULL)"_s;

// The column lists of the seventeen tables, written out from their declarations' documentation.
const QList<ExpectedTable> expectedTables = {
    { u"patients_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("patient_number" TEXT NULL)"_s,
            uR"("full_name" TEXT NOT NULL)"_s, uR"("mobile" TEXT NOT NULL)"_s, uR"("cnic" TEXT NULL)"_s,
            uR"("date_of_birth" INTEGER NULL)"_s, uR"("age" INTEGER NULL)"_s, uR"("gender" TEXT NULL)"_s,
            uR"("blood_group" TEXT NULL)"_s, uR"("address" TEXT NULL)"_s, uR"("allergies" TEXT NULL)"_s,
            uR"("emergency_contact" TEXT NULL)"_s, uR"("notes" TEXT NULL)"_s, uR"("created_by" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"visits_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("patient_id" TEXT NOT NULL)"_s,
            uR"("doctor_id" TEXT NULL)"_s, uR"("visit_date" INTEGER NOT NULL)"_s,
            uR"("chief_complaint" TEXT NULL)"_s, uR"("symptoms" TEXT NULL)"_s, uR"("diagnosis" TEXT NULL)"_s,
            uR"("blood_pressure" TEXT NULL)"_s, uR"("pulse" TEXT NULL)"_s, uR"("temperature" TEXT NULL)"_s,
            uR"("oxygen_saturation" TEXT NULL)"_s, uR"("weight" TEXT NULL)"_s, uR"("height" TEXT NULL)"_s,
            uR"("doctor_notes" TEXT NULL)"_s, uR"("follow_up_date" INTEGER NULL)"_s,
            uR"("visit_type" TEXT NULL)"_s, uR"("created_by" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"medicines_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s,
            uR"("medicine_name" TEXT NOT NULL)"_s, uR"("generic_name" TEXT NULL)"_s,
            uR"("strength" TEXT NULL)"_s, uR"("dosage_form" TEXT NULL)"_s, uR"("manufacturer" TEXT NULL)"_s,
            uR"("instructions" TEXT NULL)"_s,
            uR"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)))"_s,
            uR"("stock_quantity" INTEGER NOT NULL DEFAULT 0)"_s, uR"("low_stock_threshold" INTEGER NULL)"_s,
            uR"("unit" TEXT NULL)"_s, uR"("created_at" INTEGER NOT NULL)"_s,
            uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"prescriptions_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("visit_id" TEXT NOT NULL)"_s,
            uR"("patient_id" TEXT NOT NULL)"_s, uR"("doctor_id" TEXT NULL)"_s,
            uR"("prescription_date" INTEGER NOT NULL)"_s, uR"("instructions" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, none, device } },
    { u"prescription_items_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s,
            uR"("prescription_id" TEXT NOT NULL)"_s, uR"("medicine_id" TEXT NULL)"_s,
            uR"("medicine_name_snapshot" TEXT NOT NULL)"_s, uR"("strength_snapshot" TEXT NULL)"_s,
            uR"("dosage" TEXT NULL)"_s, uR"("frequency" TEXT NULL)"_s, uR"("duration" TEXT NULL)"_s,
            uR"("duration_unit" TEXT NULL)"_s, uR"("route" TEXT NULL)"_s, uR"("instructions" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("line_seq" INTEGER NULL)"_s, none, device } },
    { u"appointments_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("patient_id" TEXT NOT NULL)"_s,
            uR"("scheduled_at" INTEGER NOT NULL)"_s, uR"("status" TEXT NOT NULL DEFAULT 'scheduled')"_s,
            uR"("reason" TEXT NULL)"_s, uR"("notes" TEXT NULL)"_s, uR"("doctor_name" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"invoices_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("invoice_number" TEXT NULL)"_s,
            uR"("patient_id" TEXT NOT NULL)"_s, uR"("visit_id" TEXT NULL)"_s,
            uR"("issued_at" INTEGER NOT NULL)"_s, uR"("total_amount" REAL NOT NULL DEFAULT 0.0)"_s,
            uR"("status" TEXT NOT NULL DEFAULT 'pending')"_s, uR"("notes" TEXT NULL)"_s,
            uR"("diagnosis" TEXT NULL)"_s, uR"("created_by" TEXT NULL)"_s,
            uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"invoice_items_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("invoice_id" TEXT NOT NULL)"_s,
            uR"("item_name" TEXT NOT NULL)"_s, uR"("category" TEXT NULL)"_s,
            uR"("quantity" INTEGER NOT NULL DEFAULT 1)"_s, uR"("unit_price" REAL NOT NULL DEFAULT 0.0)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("line_seq" INTEGER NULL)"_s, none, device } },
    { u"lab_reports_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("patient_id" TEXT NOT NULL)"_s,
            uR"("visit_id" TEXT NULL)"_s, uR"("report_type" TEXT NOT NULL)"_s,
            uR"("status" TEXT NOT NULL DEFAULT 'pending')"_s, uR"("summary" TEXT NULL)"_s,
            uR"("file_path" TEXT NULL)"_s, uR"("file_name" TEXT NULL)"_s, uR"("local_file_path" TEXT NULL)"_s,
            uR"("uploaded_by" TEXT NULL)"_s, uR"("created_at" INTEGER NOT NULL)"_s,
            uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"sync_meta_table"_s, { u"entity_table"_s },
        { uR"("entity_table" TEXT NOT NULL)"_s, uR"("last_pulled_at" INTEGER NULL)"_s } },
    { u"sync_conflicts_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("entity_table" TEXT NOT NULL)"_s, uR"("entity_id" TEXT NOT NULL)"_s,
            uR"("local_snapshot_json" TEXT NOT NULL)"_s, uR"("remote_snapshot_json" TEXT NOT NULL)"_s,
            uR"("resolved_at" INTEGER NOT NULL)"_s, uR"("resolution" TEXT NOT NULL)"_s } },
    { u"profiles_cache_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("full_name" TEXT NOT NULL)"_s, uR"("email" TEXT NOT NULL)"_s,
            uR"("phone" TEXT NULL)"_s, uR"("role" TEXT NOT NULL)"_s,
            uR"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)))"_s,
            uR"("dark_mode" INTEGER NOT NULL DEFAULT 0 CHECK ("dark_mode" IN (0, 1)))"_s,
            uR"("notifications_enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("notifications_enabled" IN (0, 1)))"_s,
            uR"("clinic_id" TEXT NOT NULL)"_s, uR"("cached_at" INTEGER NOT NULL)"_s } },
    { u"clinics_cache_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("name" TEXT NOT NULL)"_s, uR"("invite_code" TEXT NOT NULL)"_s,
            uR"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)))"_s,
            uR"("last_successful_sync_at" INTEGER NULL)"_s } },
    { u"doctors_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("full_name" TEXT NOT NULL)"_s,
            uR"("specialization" TEXT NULL)"_s, uR"("qualification" TEXT NULL)"_s, uR"("phone" TEXT NULL)"_s,
            uR"("email" TEXT NULL)"_s,
            uR"("is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)))"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"expenses_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s, uR"("category" TEXT NOT NULL)"_s,
            uR"("amount" REAL NOT NULL DEFAULT 0.0)"_s, uR"("expense_date" INTEGER NOT NULL)"_s,
            uR"("description" TEXT NULL)"_s, uR"("payment_method" TEXT NULL)"_s,
            uR"("recorded_by" TEXT NULL)"_s, uR"("created_at" INTEGER NOT NULL)"_s,
            uR"("updated_at" INTEGER NOT NULL)"_s, none, device } },
    { u"medicine_dispenses_table"_s, { u"id"_s },
        { uR"("id" TEXT NOT NULL)"_s, uR"("clinic_id" TEXT NOT NULL)"_s,
            uR"("prescription_item_id" TEXT NULL)"_s, uR"("medicine_id" TEXT NOT NULL)"_s,
            uR"("medicine_name_snapshot" TEXT NOT NULL)"_s, uR"("quantity_dispensed" INTEGER NOT NULL)"_s,
            uR"("dispensed_at" INTEGER NOT NULL)"_s, uR"("dispensed_by" TEXT NULL)"_s,
            uR"("created_at" INTEGER NOT NULL)"_s, none, device } },
    { u"sent_pushes_table"_s, { u"entity_table"_s, u"entity_id"_s, u"sent_content"_s },
        { uR"("entity_table" TEXT NOT NULL)"_s, uR"("entity_id" TEXT NOT NULL)"_s,
            uR"("sent_columns" TEXT NOT NULL)"_s, uR"("sent_content" TEXT NOT NULL)"_s,
            uR"("stored_at" INTEGER NULL)"_s } },
};

TEST(Tables, CreateStatementsFollowTheDeclarationsInCreationOrder)
{
    test::SqlTestDatabase db;
    const auto tables = db.allSchemaEntities();
    ASSERT_EQ(tables.size(), size_t(expectedTables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const ExpectedTable &expected = expectedTables.at(qsizetype(i));
        SCOPED_TRACE(expected.name.toStdString());
        const QString statement = u"CREATE TABLE IF NOT EXISTS \""_s + expected.name + u"\" ("_s
            + expected.columns.join(u", "_s) + u", PRIMARY KEY (\""_s + expected.primaryKey.join(u"\", \""_s)
            + u"\"));"_s;
        EXPECT_EQ(tables[i]->createTableStatement(), statement);
        EXPECT_EQ(tables[i]->actualTableName(), expected.name);
        QStringList key;
        for (const ColumnDescription &column : tables[i]->primaryKey())
            key.append(column.name());
        EXPECT_EQ(key, expected.primaryKey);
    }
}

TEST(Tables, CheckConstraintRefusesOtherThanZeroOrOne)
{
    test::SqlTestDatabase db;
    EXPECT_THROW(
        db.connection().run(
            uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
                         "updated_at") VALUES ('d', 'c', 'n', 2, 0, 0))"_s),
        SqlError);
    EXPECT_NO_THROW(db.connection().run(
        uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
            "updated_at") VALUES ('d', 'c', 'n', 0, 0, 0))"_s));
}

TEST(Tables, AddColumnStatementUsesTheColumnDefinition)
{
    test::SqlTestDatabase db;
    EXPECT_EQ(db.medicinesTable().addColumnStatement(u"stock_quantity"),
        uR"(ALTER TABLE "medicines_table" ADD COLUMN "stock_quantity" INTEGER NOT NULL DEFAULT 0;)"_s);
    EXPECT_EQ(db.visitsTable().addColumnStatement(u"visit_type"),
        uR"(ALTER TABLE "visits_table" ADD COLUMN "visit_type" TEXT NULL;)"_s);
}

} // namespace
} // namespace tovira
