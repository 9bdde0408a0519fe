#pragma once

#include "services/local_db/sql/select_query.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/tables/appointments_table.h"
#include "services/local_db/tables/clinics_cache_table.h"
#include "services/local_db/tables/doctors_table.h"
#include "services/local_db/tables/expenses_table.h"
#include "services/local_db/tables/invoice_items_table.h"
#include "services/local_db/tables/invoices_table.h"
#include "services/local_db/tables/lab_reports_table.h"
#include "services/local_db/tables/medicine_dispenses_table.h"
#include "services/local_db/tables/medicines_table.h"
#include "services/local_db/tables/patients_table.h"
#include "services/local_db/tables/prescription_items_table.h"
#include "services/local_db/tables/prescriptions_table.h"
#include "services/local_db/tables/profiles_cache_table.h"
#include "services/local_db/tables/sent_pushes_table.h"
#include "services/local_db/tables/sync_conflicts_table.h"
#include "services/local_db/tables/sync_meta_table.h"
#include "services/local_db/tables/visits_table.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace tovira {

/// A database object with the seventeen table descriptions of the local database, each made
/// without an alias on first use and kept; the database object derives from it.
class AppDatabaseTables : public SqlDatabase
{
    Q_OBJECT

public:
    explicit AppDatabaseTables(QObject *parent = nullptr);
    ~AppDatabaseTables() override;

    // In the order in which a new database creates them.
    [[nodiscard]] const PatientsTableTable &patientsTable() const;
    [[nodiscard]] const VisitsTableTable &visitsTable() const;
    [[nodiscard]] const MedicinesTableTable &medicinesTable() const;
    [[nodiscard]] const PrescriptionsTableTable &prescriptionsTable() const;
    [[nodiscard]] const PrescriptionItemsTableTable &prescriptionItemsTable() const;
    [[nodiscard]] const AppointmentsTableTable &appointmentsTable() const;
    [[nodiscard]] const InvoicesTableTable &invoicesTable() const;
    [[nodiscard]] const InvoiceItemsTableTable &invoiceItemsTable() const;
    [[nodiscard]] const LabReportsTableTable &labReportsTable() const;
    [[nodiscard]] const SyncMetaTableTable &syncMetaTable() const;
    [[nodiscard]] const SyncConflictsTableTable &syncConflictsTable() const;
    [[nodiscard]] const ProfilesCacheTableTable &profilesCacheTable() const;
    [[nodiscard]] const ClinicsCacheTableTable &clinicsCacheTable() const;
    [[nodiscard]] const DoctorsTableTable &doctorsTable() const;
    [[nodiscard]] const ExpensesTableTable &expensesTable() const;
    [[nodiscard]] const MedicineDispensesTableTable &medicineDispensesTable() const;
    [[nodiscard]] const SentPushesTableTable &sentPushesTable() const;

    /// A query of one of the tables.
    template<class Table>
    [[nodiscard]] SelectQuery<Table> select(const Table &table)
    {
        return SelectQuery<Table>(this, table);
    }

    /// The seventeen descriptions in creation order.
    [[nodiscard]] std::vector<const TableDescription *> allSchemaEntities() const;
    /// An index the screen queries or the pending count need to stay fast.
    struct TableIndex
    {
        QString name;
        QString table;
        QString createStatement;
    };
    /// The indexes of the file; every opening makes those that are missing.
    [[nodiscard]] std::vector<TableIndex> indexes() const;

private:
    mutable std::unique_ptr<PatientsTableTable> _patientsTable;
    mutable std::unique_ptr<VisitsTableTable> _visitsTable;
    mutable std::unique_ptr<MedicinesTableTable> _medicinesTable;
    mutable std::unique_ptr<PrescriptionsTableTable> _prescriptionsTable;
    mutable std::unique_ptr<PrescriptionItemsTableTable> _prescriptionItemsTable;
    mutable std::unique_ptr<AppointmentsTableTable> _appointmentsTable;
    mutable std::unique_ptr<InvoicesTableTable> _invoicesTable;
    mutable std::unique_ptr<InvoiceItemsTableTable> _invoiceItemsTable;
    mutable std::unique_ptr<LabReportsTableTable> _labReportsTable;
    mutable std::unique_ptr<SyncMetaTableTable> _syncMetaTable;
    mutable std::unique_ptr<SyncConflictsTableTable> _syncConflictsTable;
    mutable std::unique_ptr<ProfilesCacheTableTable> _profilesCacheTable;
    mutable std::unique_ptr<ClinicsCacheTableTable> _clinicsCacheTable;
    mutable std::unique_ptr<DoctorsTableTable> _doctorsTable;
    mutable std::unique_ptr<ExpensesTableTable> _expensesTable;
    mutable std::unique_ptr<MedicineDispensesTableTable> _medicineDispensesTable;
    mutable std::unique_ptr<SentPushesTableTable> _sentPushesTable;
};

} // namespace tovira
