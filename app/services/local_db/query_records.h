#pragma once

#include "services/local_db/tables/appointments_table.h"
#include "services/local_db/tables/invoices_table.h"
#include "services/local_db/tables/lab_reports_table.h"
#include "services/local_db/tables/prescription_items_table.h"
#include "services/local_db/tables/prescriptions_table.h"
#include "services/local_db/tables/visits_table.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tovira {

/// Counts under text keys, in a fixed or first-occurrence order.
using OrderedCounts = QList<std::pair<QString, qint64>>;

/// An appointment with its patient's name ("Unknown Patient" without a patient row) and mobile.
struct AppointmentWithPatient
{
    AppointmentsTableData appointment;
    std::optional<QString> patientMobile;
    QString patientName;
};

/// An invoice with its patient's name.
struct InvoiceWithPatient
{
    InvoicesTableData invoice;
    QString patientName;
};

/// A lab report with its patient's name.
struct LabReportWithPatient
{
    QString patientName;
    LabReportsTableData report;
};

/// The prescriptions of one patient's visits and every line of them, each list in the order the
/// database gives it.
struct PatientPrescriptionRows
{
    QList<PrescriptionsTableData> prescriptions;
    QList<PrescriptionItemsTableData> items;
};

/// A visit with a follow-up date, with its patient's name.
struct FollowUpWithPatient
{
    QString patientName;
    VisitsTableData visit;
};

} // namespace tovira
