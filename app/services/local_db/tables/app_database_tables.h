/*
 * Gives the database object one kept description of each table and hands it out by reference, so
 * later calls get the same object. A query starts from such a description: select() pairs it with
 * this database. allSchemaEntities() goes through the accessors and so builds whatever is still
 * unbuilt. indexes() starts from a fixed list, then walks those descriptions and adds a partial
 * index for each table that has a local_op column.
 */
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
    // Builds no description; the parent goes on to SqlDatabase.
    explicit AppDatabaseTables(QObject *parent = nullptr);
    // The descriptions are owned here and go with the object, so a reference from an accessor must
    // not be used after the database is gone.
    ~AppDatabaseTables() override;

    // In the order in which a new database creates them.
    [[nodiscard]] const PatientsTableDescription &patientsTable() const;
    [[nodiscard]] const VisitsTableDescription &visitsTable() const;
    [[nodiscard]] const MedicinesTableDescription &medicinesTable() const;
    [[nodiscard]] const PrescriptionsTableDescription &prescriptionsTable() const;
    [[nodiscard]] const PrescriptionItemsTableDescription &prescriptionItemsTable() const;
    [[nodiscard]] const AppointmentsTableDescription &appointmentsTable() const;
    [[nodiscard]] const InvoicesTableDescription &invoicesTable() const;
    [[nodiscard]] const InvoiceItemsTableDescription &invoiceItemsTable() const;
    [[nodiscard]] const LabReportsTableDescription &labReportsTable() const;
    [[nodiscard]] const SyncMetaTableDescription &syncMetaTable() const;
    [[nodiscard]] const SyncConflictsTableDescription &syncConflictsTable() const;
    [[nodiscard]] const ProfilesCacheTableDescription &profilesCacheTable() const;
    [[nodiscard]] const ClinicsCacheTableDescription &clinicsCacheTable() const;
    [[nodiscard]] const DoctorsTableDescription &doctorsTable() const;
    [[nodiscard]] const ExpensesTableDescription &expensesTable() const;
    [[nodiscard]] const MedicineDispensesTableDescription &medicineDispensesTable() const;
    [[nodiscard]] const SentPushesTableDescription &sentPushesTable() const;

    /// A query of one of the tables.
    template<class Table>
    [[nodiscard]] SelectQuery<Table> select(const Table &table)
    {
        // The description need not be one of those kept here: one that the caller made with an
        // alias is taken the same way.
        return SelectQuery<Table>(this, table);
    }

    /// The seventeen descriptions in creation order.
    [[nodiscard]] std::vector<const TableDescription *> allSchemaEntities() const;
    /// An index the screen queries or the pending count need to stay fast.
    struct TableIndex
    {
        // For a pending index this is the table's actual name with _pending added, so a table t
        // gives t_pending.
        QString name;
        // Held without quotes; only the statement below carries the quoted form.
        QString table;
        // A full statement with IF NOT EXISTS, which goes by the name alone. If the columns of an
        // index change but its name stays, a file that already has the old index keeps it.
        QString createStatement;
    };
    /// The indexes of the file; every opening makes those that are missing.
    [[nodiscard]] std::vector<TableIndex> indexes() const;

private:
    // Null until the accessor's first call. The accessor is const, so the field is mutable for it
    // to be filled there. A filled pointer is not replaced, which keeps the references already
    // handed out valid.
    mutable std::unique_ptr<PatientsTableDescription> _patientsTable;
    mutable std::unique_ptr<VisitsTableDescription> _visitsTable;
    mutable std::unique_ptr<MedicinesTableDescription> _medicinesTable;
    mutable std::unique_ptr<PrescriptionsTableDescription> _prescriptionsTable;
    mutable std::unique_ptr<PrescriptionItemsTableDescription> _prescriptionItemsTable;
    mutable std::unique_ptr<AppointmentsTableDescription> _appointmentsTable;
    mutable std::unique_ptr<InvoicesTableDescription> _invoicesTable;
    mutable std::unique_ptr<InvoiceItemsTableDescription> _invoiceItemsTable;
    mutable std::unique_ptr<LabReportsTableDescription> _labReportsTable;
    mutable std::unique_ptr<SyncMetaTableDescription> _syncMetaTable;
    mutable std::unique_ptr<SyncConflictsTableDescription> _syncConflictsTable;
    mutable std::unique_ptr<ProfilesCacheTableDescription> _profilesCacheTable;
    mutable std::unique_ptr<ClinicsCacheTableDescription> _clinicsCacheTable;
    mutable std::unique_ptr<DoctorsTableDescription> _doctorsTable;
    mutable std::unique_ptr<ExpensesTableDescription> _expensesTable;
    mutable std::unique_ptr<MedicineDispensesTableDescription> _medicineDispensesTable;
    // A further table needs a field, an accessor and an entry in allSchemaEntities(). Without that
    // entry, indexes() would not see its local_op column and would make no pending index for it.
    mutable std::unique_ptr<SentPushesTableDescription> _sentPushesTable;
};

} // namespace tovira
