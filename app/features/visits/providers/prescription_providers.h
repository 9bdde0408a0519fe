#pragma once

#include "features/visits/providers/visit_creation_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/prescription_repository.h"

#include <memory>
#include <optional>

namespace tovira {

extern const Provider<std::shared_ptr<PrescriptionRepository>> prescriptionRepositoryProvider;
extern const Provider<std::shared_ptr<PrescriptionCreationNotifier>> prescriptionCreationProvider;
/// A visit's prescription with its lines, or none; by visit id alone, also when signed out.
extern const ProviderFamily<AsyncValue<std::optional<Prescription>>, QString> visitPrescriptionProvider;
/// The prescriptions of one patient's visits in the current clinic, by visit id, for the
/// patient's pages; none when signed out.
extern const ProviderFamily<AsyncValue<PatientVisitPrescriptions>, QString> patientVisitPrescriptionsProvider;

} // namespace tovira
