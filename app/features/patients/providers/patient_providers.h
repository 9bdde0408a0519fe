#pragma once

#include "features/patients/providers/patient_registration_notifier.h"
#include "features/patients/providers/patient_search_query.h"
#include "platform/providers/list_page.h"
#include "platform/providers/provider_container.h"
#include "repositories/patient_repository.h"

#include <QList>

#include <memory>

namespace tovira {

/// "You must be logged in." and "Patient not found.": the failures of a patient lookup.
inline const QString lookupLoginRequiredMessage = QStringLiteral("You must be logged in.");
inline const QString patientNotFoundMessage = QStringLiteral("Patient not found.");

extern const Provider<std::shared_ptr<PatientRepository>> patientRepositoryProvider;
extern const Provider<std::shared_ptr<PatientRegistrationNotifier>> patientRegistrationProvider;
/// Released when no screen watches it.
extern const Provider<std::shared_ptr<PatientEditNotifier>> patientEditProvider;
/// The search text, initially "".
extern const Provider<std::shared_ptr<PatientSearchQuery>> patientSearchQueryProvider;
/// The current clinic's patients matching the watched search text; [] when signed out.
extern const Provider<AsyncValue<QList<Patient>>> patientSearchProvider;
/// The same list read a page at a time, as the search screen scrolls.
extern const Provider<AsyncValue<ListPage<Patient>>> patientSearchPagesProvider;
/// The current clinic's 20 newest patients; [] when signed out.
extern const Provider<AsyncValue<QList<Patient>>> recentPatientsProvider;
/// One patient of the current clinic; kept once read.
extern const ProviderFamily<AsyncValue<Patient>, QString> patientByIdProvider;
/// One patient of the current clinic as stored, following every change of its row; none when
/// signed out or when no such row is stored. Released when no screen watches it.
extern const ProviderFamily<AsyncValue<std::optional<Patient>>, QString> storedPatientProvider;
/// "totalPatients" and "newPatientsToday" of the current clinic; zeros when signed out.
extern const Provider<AsyncValue<OrderedCounts>> dashboardStatsProvider;

} // namespace tovira
