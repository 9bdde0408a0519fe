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
#include "services/local_db/tables/app_database_tables.h"

namespace tovira::local_rows {

// Stored row -> record. Columns that the record has no field for (local_op, clinic_id, device_id,
// the lab file's local path) are left out.
[[nodiscard]] Patient toRecord(const PatientsTableData &row);
[[nodiscard]] Visit toRecord(const VisitsTableData &row);
[[nodiscard]] Medicine toRecord(const MedicinesTableData &row);
[[nodiscard]] Doctor toRecord(const DoctorsTableData &row);
[[nodiscard]] Expense toRecord(const ExpensesTableData &row);
[[nodiscard]] Prescription toRecord(const PrescriptionsTableData &row);
[[nodiscard]] PrescriptionItem toRecord(const PrescriptionItemsTableData &row);
[[nodiscard]] MedicineDispense toRecord(const MedicineDispensesTableData &row);
[[nodiscard]] Appointment toRecord(const AppointmentsTableData &row);
[[nodiscard]] Invoice toRecord(const InvoicesTableData &row);
[[nodiscard]] InvoiceItem toRecord(const InvoiceItemsTableData &row);
[[nodiscard]] LabReport toRecord(const LabReportsTableData &row);

} // namespace tovira::local_rows
