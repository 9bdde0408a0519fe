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

// The tables that hold a record, with the record, the column list that binds the two and the
// record's JSON list (field, key, reading rule).
#define TOVIRA_RECORD_TABLES(T)                                                                              \
    T(PatientsTable, Patient, TOVIRA_PATIENTS_TABLE_COLUMNS, TOVIRA_PATIENT_JSON)                            \
    T(VisitsTable, Visit, TOVIRA_VISITS_TABLE_COLUMNS, TOVIRA_VISIT_JSON)                                    \
    T(MedicinesTable, Medicine, TOVIRA_MEDICINES_TABLE_COLUMNS, TOVIRA_MEDICINE_JSON)                        \
    T(DoctorsTable, Doctor, TOVIRA_DOCTORS_TABLE_COLUMNS, TOVIRA_DOCTOR_JSON)                                \
    T(ExpensesTable, Expense, TOVIRA_EXPENSES_TABLE_COLUMNS, TOVIRA_EXPENSE_JSON)                            \
    T(PrescriptionsTable, Prescription, TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS, TOVIRA_PRESCRIPTION_JSON)        \
    T(PrescriptionItemsTable, PrescriptionItem, TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS,                     \
        TOVIRA_PRESCRIPTION_ITEM_JSON)                                                                       \
    T(MedicineDispensesTable, MedicineDispense, TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS,                     \
        TOVIRA_MEDICINE_DISPENSE_JSON)                                                                       \
    T(AppointmentsTable, Appointment, TOVIRA_APPOINTMENTS_TABLE_COLUMNS, TOVIRA_APPOINTMENT_JSON)            \
    T(InvoicesTable, Invoice, TOVIRA_INVOICES_TABLE_COLUMNS, TOVIRA_INVOICE_JSON)                            \
    T(InvoiceItemsTable, InvoiceItem, TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS, TOVIRA_INVOICE_ITEM_JSON)          \
    T(LabReportsTable, LabReport, TOVIRA_LAB_REPORTS_TABLE_COLUMNS, TOVIRA_LAB_REPORT_JSON)

namespace tovira::local_rows {

// Stored row -> record: the columns bound to a record field. Local-only columns (local_op,
// clinic_id, device_id, the kept authors, the lab file's local path) are left out, and record
// fields without a column (a joined patient name, the items) keep their defaults.
//
// Record -> change-set holding every bound column, the clinic id and local_op "none"; the
// local-only columns are absent so they keep their stored values. Times are cut to the whole
// local seconds that the database stores, so a row read back compares equal.
#define TOVIRA_DECLARE_RECORD_MAPPING(Name, Record, COLUMNS, ...)                                            \
    [[nodiscard]] Record toRecord(const Name##Data &row);                                                    \
    [[nodiscard]] Name##Companion toRow(const Record &record, const QString &clinicId);
TOVIRA_RECORD_TABLES(TOVIRA_DECLARE_RECORD_MAPPING)
#undef TOVIRA_DECLARE_RECORD_MAPPING

} // namespace tovira::local_rows
