#pragma once

#include "models/appointment.h"
#include "models/doctor.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/invoice_item.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/medicine_dispense.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/prescription_item.h"
#include "models/visit.h"
#include "services/local_db/sql/record_mapping.h"
#include "services/local_db/tables/app_database_tables.h"

namespace tovira::local_rows {

// Stored row -> record: the columns bound to a record field. Local-only columns (local_op,
// clinic_id, device_id, the kept authors, the lab file's local path) are left out, and record
// fields without a column (a joined patient name, the items) keep their defaults.
//
// Record -> change-set holding every bound column, the clinic id and local_op "none"; the
// local-only columns are absent so they keep their stored values. Times are cut to the whole
// local seconds that the database stores, so a row read back compares equal.
[[nodiscard]] Patient toRecord(const PatientsTableData &row);
[[nodiscard]] PatientsTableCompanion toRow(const Patient &record, const QString &clinicId);
[[nodiscard]] Visit toRecord(const VisitsTableData &row);
[[nodiscard]] VisitsTableCompanion toRow(const Visit &record, const QString &clinicId);
[[nodiscard]] Medicine toRecord(const MedicinesTableData &row);
[[nodiscard]] MedicinesTableCompanion toRow(const Medicine &record, const QString &clinicId);
[[nodiscard]] Doctor toRecord(const DoctorsTableData &row);
[[nodiscard]] DoctorsTableCompanion toRow(const Doctor &record, const QString &clinicId);
[[nodiscard]] Expense toRecord(const ExpensesTableData &row);
[[nodiscard]] ExpensesTableCompanion toRow(const Expense &record, const QString &clinicId);
[[nodiscard]] Prescription toRecord(const PrescriptionsTableData &row);
[[nodiscard]] PrescriptionsTableCompanion toRow(const Prescription &record, const QString &clinicId);
[[nodiscard]] PrescriptionItem toRecord(const PrescriptionItemsTableData &row);
[[nodiscard]] PrescriptionItemsTableCompanion toRow(const PrescriptionItem &record, const QString &clinicId);
[[nodiscard]] MedicineDispense toRecord(const MedicineDispensesTableData &row);
[[nodiscard]] MedicineDispensesTableCompanion toRow(const MedicineDispense &record, const QString &clinicId);
[[nodiscard]] Appointment toRecord(const AppointmentsTableData &row);
[[nodiscard]] AppointmentsTableCompanion toRow(const Appointment &record, const QString &clinicId);
[[nodiscard]] Invoice toRecord(const InvoicesTableData &row);
[[nodiscard]] InvoicesTableCompanion toRow(const Invoice &record, const QString &clinicId);
[[nodiscard]] InvoiceItem toRecord(const InvoiceItemsTableData &row);
[[nodiscard]] InvoiceItemsTableCompanion toRow(const InvoiceItem &record, const QString &clinicId);
[[nodiscard]] LabReport toRecord(const LabReportsTableData &row);
[[nodiscard]] LabReportsTableCompanion toRow(const LabReport &record, const QString &clinicId);

} // namespace tovira::local_rows
