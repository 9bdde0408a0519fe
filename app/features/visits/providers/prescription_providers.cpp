/*
 * Wires prescriptions to the local database: one repository, one state holder for saving, and two
 * live queries for reading. Each builder watches what it depends on, so a new database or
 * repository rebuilds what was made from it. The live queries are families, one entry per id, and
 * are dropped when no longer used.
 */
#include "features/visits/providers/prescription_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

const Provider<std::shared_ptr<PrescriptionRepository>> prescriptionRepositoryProvider {
    "prescriptionRepository",
    [](Ref &ref) { return std::make_shared<PrescriptionRepository>(ref.watch(appDatabaseProvider)); }
};

const Provider<std::shared_ptr<PrescriptionCreationNotifier>> prescriptionCreationProvider {
    "prescriptionCreation",
    [](Ref &ref) {
        // The signed-in profile is watched, so a change of user builds a new holder.
        return makeStateHolder<PrescriptionCreationNotifier>(
            ref.watch(prescriptionRepositoryProvider), ref.watch(signedInProfileProvider));
    }
};

const ProviderFamily<AsyncValue<std::optional<Prescription>>, QString> visitPrescriptionProvider {
    "visitPrescription",
    [](Ref &ref, const QString &visitId) {
        return followLiveQuery(
            ref, ref.watch(prescriptionRepositoryProvider)->watchPrescriptionForVisit(visitId));
    },
    Lifetime::AutoDispose
};

const ProviderFamily<AsyncValue<PatientVisitPrescriptions>, QString> patientVisitPrescriptionsProvider {
    "patientVisitPrescriptions",
    [](Ref &ref, const QString &patientId) {
        // The callback captures patientId by reference, so it may be called only while that id is
        // alive; the query must copy what it keeps.
        return followClinicQuery<PatientVisitPrescriptions>(ref, prescriptionRepositoryProvider,
            [&](const PrescriptionRepository &repository, const QString &clinicId) {
                return repository.watchPrescriptionsForPatientVisits(patientId, clinicId);
            });
    },
    Lifetime::AutoDispose
};

} // namespace tovira
