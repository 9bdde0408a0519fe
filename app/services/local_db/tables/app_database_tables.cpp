#include "services/local_db/tables/app_database_tables.h"

#include <algorithm>

namespace tovira {

AppDatabaseTables::AppDatabaseTables(QObject *parent)
    : SqlDatabase(parent)
{
}

AppDatabaseTables::~AppDatabaseTables() = default;

namespace {

// Each description is made without an alias on first use and kept.
template<class Table>
const Table &madeOnce(std::unique_ptr<Table> &table, const AppDatabaseTables *database)
{
    if (!table)
        table = std::make_unique<Table>(const_cast<AppDatabaseTables *>(database));
    return *table;
}

} // namespace

const PatientsTableDescription &AppDatabaseTables::patientsTable() const
{
    return madeOnce(_patientsTable, this);
}

const VisitsTableDescription &AppDatabaseTables::visitsTable() const
{
    return madeOnce(_visitsTable, this);
}

const MedicinesTableDescription &AppDatabaseTables::medicinesTable() const
{
    return madeOnce(_medicinesTable, this);
}

const PrescriptionsTableDescription &AppDatabaseTables::prescriptionsTable() const
{
    return madeOnce(_prescriptionsTable, this);
}

const PrescriptionItemsTableDescription &AppDatabaseTables::prescriptionItemsTable() const
{
    return madeOnce(_prescriptionItemsTable, this);
}

const AppointmentsTableDescription &AppDatabaseTables::appointmentsTable() const
{
    return madeOnce(_appointmentsTable, this);
}

const InvoicesTableDescription &AppDatabaseTables::invoicesTable() const
{
    return madeOnce(_invoicesTable, this);
}

const InvoiceItemsTableDescription &AppDatabaseTables::invoiceItemsTable() const
{
    return madeOnce(_invoiceItemsTable, this);
}

const LabReportsTableDescription &AppDatabaseTables::labReportsTable() const
{
    return madeOnce(_labReportsTable, this);
}

const SyncMetaTableDescription &AppDatabaseTables::syncMetaTable() const
{
    return madeOnce(_syncMetaTable, this);
}

const SyncConflictsTableDescription &AppDatabaseTables::syncConflictsTable() const
{
    return madeOnce(_syncConflictsTable, this);
}

const ProfilesCacheTableDescription &AppDatabaseTables::profilesCacheTable() const
{
    return madeOnce(_profilesCacheTable, this);
}

const ClinicsCacheTableDescription &AppDatabaseTables::clinicsCacheTable() const
{
    return madeOnce(_clinicsCacheTable, this);
}

const DoctorsTableDescription &AppDatabaseTables::doctorsTable() const
{
    return madeOnce(_doctorsTable, this);
}

const ExpensesTableDescription &AppDatabaseTables::expensesTable() const
{
    return madeOnce(_expensesTable, this);
}

const MedicineDispensesTableDescription &AppDatabaseTables::medicineDispensesTable() const
{
    return madeOnce(_medicineDispensesTable, this);
}

const SentPushesTableDescription &AppDatabaseTables::sentPushesTable() const
{
    return madeOnce(_sentPushesTable, this);
}

std::vector<const TableDescription *> AppDatabaseTables::allSchemaEntities() const
{
    return {
        &patientsTable(),
        &visitsTable(),
        &medicinesTable(),
        &prescriptionsTable(),
        &prescriptionItemsTable(),
        &appointmentsTable(),
        &invoicesTable(),
        &invoiceItemsTable(),
        &labReportsTable(),
        &syncMetaTable(),
        &syncConflictsTable(),
        &profilesCacheTable(),
        &clinicsCacheTable(),
        &doctorsTable(),
        &expensesTable(),
        &medicineDispensesTable(),
        &sentPushesTable(),
    };
}

} // namespace tovira

namespace tovira {

std::vector<AppDatabaseTables::TableIndex> AppDatabaseTables::indexes() const
{
    using namespace Qt::Literals::StringLiterals;
    const auto index = [](const QString &name, const QString &table, const QString &rest) -> TableIndex {
        return { name, table,
            u"CREATE INDEX IF NOT EXISTS "_s + quoteIdentifier(name) + u" ON "_s + quoteIdentifier(table)
                + u' ' + rest + u';' };
    };
    std::vector<TableIndex> all = {
        index(u"patients_table_clinic_created"_s, u"patients_table"_s, uR"(("clinic_id", "created_at"))"_s),
        // The duplicate check before a registration: by mobile, then CNIC, without a walk of
        // every patient of the clinic. Not led by the clinic, so that no read of the clinic's
        // patients in their order is planned over them instead of the (clinic, created) index.
        index(u"patients_table_mobile"_s, u"patients_table"_s, uR"(("mobile"))"_s),
        index(u"patients_table_cnic"_s, u"patients_table"_s, uR"(("cnic"))"_s),
        index(u"visits_table_patient_date"_s, u"visits_table"_s, uR"(("patient_id", "visit_date"))"_s),
        // The figures: counts and totals of a clinic over a date range.
        index(u"visits_table_clinic_date"_s, u"visits_table"_s,
            uR"(("clinic_id", "visit_date", "visit_type"))"_s),
        // The follow-ups due in a window, for the notifications.
        index(u"visits_table_clinic_follow_up"_s, u"visits_table"_s, uR"(("clinic_id", "follow_up_date"))"_s),
        index(u"appointments_table_clinic_scheduled"_s, u"appointments_table"_s,
            uR"(("clinic_id", "scheduled_at"))"_s),
        index(u"invoices_table_clinic_status_issued"_s, u"invoices_table"_s,
            uR"(("clinic_id", "status", "issued_at", "total_amount"))"_s),
        index(u"prescriptions_table_clinic_date"_s, u"prescriptions_table"_s,
            uR"(("clinic_id", "prescription_date"))"_s),
        index(u"expenses_table_clinic_date"_s, u"expenses_table"_s, uR"(("clinic_id", "expense_date"))"_s),
        // The medicine lists by name, and the dashboard's first few tracked medicines.
        index(u"medicines_table_clinic_name"_s, u"medicines_table"_s, uR"(("clinic_id", "medicine_name"))"_s),
        // The medicines page's count of the disabled ones. Partial, so that it holds only them
        // and serves no other read of the clinic's medicines.
        index(u"medicines_table_disabled"_s, u"medicines_table"_s,
            uR"(("clinic_id", "is_active") WHERE "is_active" = 0)"_s),
        // The low-stock count from the index alone, without reading each tracked medicine's row.
        index(u"medicines_table_low_stock"_s, u"medicines_table"_s,
            uR"(("clinic_id", "is_active", "stock_quantity", "low_stock_threshold") WHERE "low_stock_threshold" IS NOT NULL)"_s),
        index(u"lab_reports_table_waiting_file"_s, u"lab_reports_table"_s,
            uR"(("local_file_path") WHERE "local_file_path" IS NOT NULL AND "file_path" IS NULL)"_s),
        // A visit's prescription and a prescription's lines (in their order), on the patient pages.
        index(u"prescriptions_table_visit"_s, u"prescriptions_table"_s, uR"(("visit_id"))"_s),
        index(u"prescription_items_table_prescription_order"_s, u"prescription_items_table"_s,
            uR"(("prescription_id", "created_at", "line_seq"))"_s),
        // An invoice's lines in their order, for the invoice and its print.
        index(u"invoice_items_table_invoice_order"_s, u"invoice_items_table"_s,
            uR"(("invoice_id", "created_at", "line_seq"))"_s),
        // One patient's invoices and lab reports in their list order, for the patient pages.
        index(u"invoices_table_patient_issued"_s, u"invoices_table"_s, uR"(("patient_id", "issued_at"))"_s),
        index(u"lab_reports_table_patient_created"_s, u"lab_reports_table"_s,
            uR"(("patient_id", "created_at"))"_s),
        // The clinic's whole lists in their order, read without a sort.
        index(u"invoices_table_clinic_issued"_s, u"invoices_table"_s, uR"(("clinic_id", "issued_at"))"_s),
        index(u"lab_reports_table_clinic_created"_s, u"lab_reports_table"_s,
            uR"(("clinic_id", "created_at"))"_s),
    };
    // The pending rows are few: partial indexes keep the pending count and lists from scanning.
    for (const TableDescription *table : allSchemaEntities()) {
        const auto &columns = table->columns();
        if (std::none_of(
                columns.begin(), columns.end(), [](const auto &c) { return c.name() == u"local_op"_s; }))
            continue;
        const QString name = table->actualTableName();
        all.push_back(
            index(name + u"_pending"_s, name, uR"(("local_op") WHERE NOT ("local_op" = 'none'))"_s));
    }
    return all;
}

} // namespace tovira
