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
#include "services/local_db/local_row_records.h"
#include "services/local_db/tables/app_database_tables.h"

namespace tovira::sync_rows {

// Local row -> record, for a push: the one mapping that the repositories use as well.
using local_rows::toRecord;

// Record -> change-set holding every column the record carries, the clinic id and local_op
// "none"; authors kept locally (created_by of patients, visits and invoices, uploaded_by),
// device_id and local_file_path are absent so they keep their local values. Times are cut to
// the whole local seconds that the database stores, so a row read back compares equal.
[[nodiscard]] PatientsTableCompanion toRow(const Patient &record, const QString &clinicId);
[[nodiscard]] VisitsTableCompanion toRow(const Visit &record, const QString &clinicId);
[[nodiscard]] MedicinesTableCompanion toRow(const Medicine &record, const QString &clinicId);
[[nodiscard]] DoctorsTableCompanion toRow(const Doctor &record, const QString &clinicId);
[[nodiscard]] ExpensesTableCompanion toRow(const Expense &record, const QString &clinicId);
[[nodiscard]] PrescriptionsTableCompanion toRow(const Prescription &record, const QString &clinicId);
[[nodiscard]] PrescriptionItemsTableCompanion toRow(const PrescriptionItem &record, const QString &clinicId);
[[nodiscard]] MedicineDispensesTableCompanion toRow(const MedicineDispense &record, const QString &clinicId);
[[nodiscard]] AppointmentsTableCompanion toRow(const Appointment &record, const QString &clinicId);
[[nodiscard]] InvoicesTableCompanion toRow(const Invoice &record, const QString &clinicId);
[[nodiscard]] InvoiceItemsTableCompanion toRow(const InvoiceItem &record, const QString &clinicId);
[[nodiscard]] LabReportsTableCompanion toRow(const LabReport &record, const QString &clinicId);

/// A time as the local database keeps it: whole seconds, local.
[[nodiscard]] DateTime storedTime(const DateTime &time);

} // namespace tovira::sync_rows
