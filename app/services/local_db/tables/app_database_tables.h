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

// The seventeen tables in the order in which a new database creates them.
#define TOVIRA_APP_DATABASE_TABLES(X)                                                                        \
    X(PatientsTable, patientsTable)                                                                          \
    X(VisitsTable, visitsTable)                                                                              \
    X(MedicinesTable, medicinesTable)                                                                        \
    X(PrescriptionsTable, prescriptionsTable)                                                                \
    X(PrescriptionItemsTable, prescriptionItemsTable)                                                        \
    X(AppointmentsTable, appointmentsTable)                                                                  \
    X(InvoicesTable, invoicesTable)                                                                          \
    X(InvoiceItemsTable, invoiceItemsTable)                                                                  \
    X(LabReportsTable, labReportsTable)                                                                      \
    X(SyncMetaTable, syncMetaTable)                                                                          \
    X(SyncConflictsTable, syncConflictsTable)                                                                \
    X(ProfilesCacheTable, profilesCacheTable)                                                                \
    X(ClinicsCacheTable, clinicsCacheTable)                                                                  \
    X(DoctorsTable, doctorsTable)                                                                            \
    X(ExpensesTable, expensesTable)                                                                          \
    X(MedicineDispensesTable, medicineDispensesTable)                                                        \
    X(SentPushesTable, sentPushesTable)

namespace tovira {

/// A database object with the seventeen table descriptions of the local database, each made
/// without an alias on first use and kept; the database object derives from it.
class AppDatabaseTables : public SqlDatabase
{
    Q_OBJECT

public:
    explicit AppDatabaseTables(QObject *parent = nullptr);
    ~AppDatabaseTables() override;

#define TOVIRA_TABLE_ACCESSOR(Name, member) [[nodiscard]] const Name##Table &member() const;
    TOVIRA_APP_DATABASE_TABLES(TOVIRA_TABLE_ACCESSOR)
#undef TOVIRA_TABLE_ACCESSOR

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
#define TOVIRA_TABLE_MEMBER(Name, member) mutable std::unique_ptr<Name##Table> _##member;
    TOVIRA_APP_DATABASE_TABLES(TOVIRA_TABLE_MEMBER)
#undef TOVIRA_TABLE_MEMBER
};

} // namespace tovira
