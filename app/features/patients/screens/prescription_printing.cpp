/*
 * Takes a saved prescription from the choice of paper to the print service. printSavedPrescription
 * runs the steps in order: ask for the form, read the clinic's name, find the doctor's name, then
 * build and hand over the document. All of them are coroutines, and the container can be destroyed
 * while one is suspended. It is therefore held by QPointer and checked again after a wait before
 * it is used.
 */
#include "features/patients/screens/prescription_printing.h"

#include "core/theme/dialog_host.h"
#include "features/auth/providers/auth_providers.h"
#include "features/doctors/providers/doctor_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/pdf/prescription_pdf_service.h"
#include "services/pdf/print_service_provider.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Q_LOGGING_CATEGORY(lcPatientPrinting, "tovira.patients.printing")

QCoro::Task<std::optional<QString>> prescribingDoctorName(
    QPointer<ProviderContainer> container, Prescription prescription)
{
    if (!container)
        co_return std::nullopt;
    const std::optional<QString> clinicId = container->read(currentClinicIdProvider);
    // This may be read after the await below because prescription is a by-value parameter and
    // lives in the coroutine's frame.
    const std::optional<QString> &doctorId = prescription->doctorId;
    if (clinicId && doctorId && !doctorId->isEmpty()) {
        // Takes the first list the watch delivers and does not follow later changes.
        auto reading = container->read(doctorRepositoryProvider)->watchDoctors(*clinicId).first();
        const QList<Doctor> doctors = co_await std::move(reading);
        for (const Doctor &doctor : doctors) {
            if (doctor->id == *doctorId)
                co_return doctor->fullName;
        }
    }
    // Reached when there is no clinic, no doctor id or no doctor with that id. The container may
    // have gone during the await, so it is checked before the fallback reads from it.
    if (!container)
        co_return std::nullopt;
    const SignedInProfile &profile = container->read(signedInProfileProvider);
    if (const std::optional<UserProfile> user = profile ? profile() : std::nullopt)
        co_return user->fields().fullName;
    co_return std::nullopt;
}

QCoro::Task<void> printPrescriptionDocument(ProviderContainer &container, QString form, QString clinicName,
    std::optional<QString> doctorName, Patient patient, Prescription prescription)
{
    // The container comes by reference and is read only before the co_await, so it need not
    // outlive the printing.
    const DateTime now = container.read(clockProvider)->now();
    // Any form other than "a4" gets the thermal layout.
    const QByteArray pdf = form == u"a4"_s
        ? PrescriptionPdfService::buildA4(clinicName, doctorName, patient, prescription, now)
        : PrescriptionPdfService::buildThermalReceipt(clinicName, doctorName, patient, prescription, now);
    // The shared pointer keeps the print service alive until its task has finished.
    const std::shared_ptr<PrintService> printer = container.read(printServiceProvider);
    auto handing = printer->print(PrescriptionPdfService::documentName(patient), pdf);
    co_await std::move(handing);
}

QCoro::Task<void> printSavedPrescription(QPointer<ProviderContainer> container, QPointer<QObject> shownBy,
    Patient patient, Prescription prescription)
{
    auto asking = serviceIn(container.data(), dialogHostProvider)
                      .choose(u"Print Prescription"_s,
                          { DialogChoice { u"A4 (office printer)"_s, u"a4"_s },
                              DialogChoice { u"Thermal Receipt (80mm)"_s, u"thermal"_s } });
    const std::optional<QString> form = co_await std::move(asking);
    // The page matters only up to here: once a form is chosen, closing the page no longer stops
    // the printing, but losing the container does.
    if (!form || !shownBy || !container)
        co_return;
    try {
        auto clinicNaming = printedClinicName(*container);
        const QString clinicName = co_await std::move(clinicNaming);
        if (!container)
            co_return;
        auto naming = prescribingDoctorName(container, prescription);
        const std::optional<QString> doctorName = co_await std::move(naming);
        if (!container)
            co_return;
        auto printing
            = printPrescriptionDocument(*container, *form, clinicName, doctorName, patient, prescription);
        co_await std::move(printing);
    } catch (...) {
        // The profile page drops the task without awaiting it, so an exception let through here
        // would reach nobody.
        qCWarning(lcPatientPrinting) << "Printing the prescription failed:"
                                     << failureText(std::current_exception());
    }
}

} // namespace tovira
