// The list models and figures of the feature providers are compiled in the session area, outside
// this QML module's type registration; they are registered here so that screens can name them
// as property types (`import Tovira.Providers` where a screen names one). Screens never create
// them: their C++ side does.
#include <QCoreApplication>
#include <QtQml/qqml.h>

#include "features/appointments/providers/appointment_list_model.h"
#include "features/billing/providers/invoice_list_model.h"
#include "features/doctors/providers/doctor_list_model.h"
#include "features/expenses/providers/expense_list_model.h"
#include "features/lab_reports/providers/lab_report_list_model.h"
#include "features/medicines/providers/medicine_list_model.h"
#include "features/patients/providers/patient_list_models.h"
#include "features/pharmacy/providers/dispense_list_model.h"
#include "features/settings/providers/staff_list_model.h"
#include "platform/providers/provider_value.h"
#include "platform/providers/record_list_model.h"

namespace tovira {
namespace {

template<class T>
void registerMadeByScreens(const char *name)
{
    qmlRegisterUncreatableType<T>(
        "Tovira.Providers", 1, 0, name, QStringLiteral("Made by the screens' C++ side."));
}

void registerProviderQmlTypes()
{
    registerMadeByScreens<RecordListModel>("RecordListModel");
    registerMadeByScreens<ProviderValue>("ProviderValue");
    registerMadeByScreens<PatientListModel>("PatientListModel");
    registerMadeByScreens<VisitListModel>("VisitListModel");
    registerMadeByScreens<FollowUpListModel>("FollowUpListModel");
    registerMadeByScreens<MedicineListModel>("MedicineListModel");
    registerMadeByScreens<DispenseListModel>("DispenseListModel");
    registerMadeByScreens<LabReportListModel>("LabReportListModel");
    registerMadeByScreens<AppointmentListModel>("AppointmentListModel");
    registerMadeByScreens<InvoiceListModel>("InvoiceListModel");
    registerMadeByScreens<DoctorListModel>("DoctorListModel");
    registerMadeByScreens<ExpenseListModel>("ExpenseListModel");
    registerMadeByScreens<StaffListModel>("StaffListModel");
}

Q_COREAPP_STARTUP_FUNCTION(registerProviderQmlTypes)

} // namespace
} // namespace tovira
