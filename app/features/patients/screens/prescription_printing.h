#pragma once

#include "models/patient.h"
#include "models/prescription.h"
#include "platform/providers/provider_container.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace tovira {

/// The doctor a reprinted prescription names: its own doctor found by id among the clinic's
/// doctors (active or not), else the signed-in user, else none.
QCoro::Task<std::optional<QString>> prescribingDoctorName(
    QPointer<ProviderContainer> container, Prescription prescription);

/// Builds the prescription's document in the chosen form ("a4" or "thermal") and hands it to
/// the print dialog under its document name.
QCoro::Task<void> printPrescriptionDocument(ProviderContainer &container, QString form, QString clinicName,
    std::optional<QString> doctorName, Patient patient, Prescription prescription);

/// Asks for A4 or the 80 mm roll and hands the prescription's document to the print dialog.
/// Nothing happens when the choice is dismissed or `shownBy` is gone by then; failures after
/// the choice are logged, not shown.
QCoro::Task<void> printSavedPrescription(QPointer<ProviderContainer> container, QPointer<QObject> shownBy,
    Patient patient, Prescription prescription);

} // namespace tovira
