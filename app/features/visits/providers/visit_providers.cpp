/*
 * Supplies the visit repository, the holder that saves visits, and the clinic's visit lists and
 * figures. Lists follow the local database as live queries, while counts go through figureOf(),
 * which reads once per build. Both kinds depend on the current clinic. The lists and figures are
 * auto-disposed, so they are built again on their next use after being dropped.
 */
#include "features/visits/providers/visit_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "platform/providers/clock_provider.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

namespace {

// In seconds: 30 × 86,400 = 2,592,000.
constexpr qint64 thirtyDays = 2'592'000;

// Reads one figure for the current clinic. Without a clinic it returns signedOut as finished data,
// not as loading or an error, and never touches the repository. Watching the clinic id makes a
// sign-in or a change of clinic compute the figure anew.
template<class T, class F>
AsyncValue<T> figureOf(Ref &ref, T signedOut, F read)
{
    const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
    if (!clinicId)
        return AsyncValue<T>::data(std::move(signedOut));
    std::shared_ptr<VisitRepository> repository = ref.watch(visitRepositoryProvider);
    // The repository and clinic id are captured by value, since the read may finish after this
    // builder has returned.
    return asyncFactory<T>(
        [repository, clinicId = *clinicId, read](Ref) { return read(repository, clinicId); })(ref);
}

} // namespace

std::pair<DateTime, DateTime> followUpWindow(QDate today)
{
    const DateTime midnight = DateTime::localMidnight(today);
    // For 15 June the window runs from 16 May to 15 July, both at midnight. Because seconds are
    // added, a daylight-saving change in between moves that end by an hour.
    return { midnight.addSecs(-thirtyDays), midnight.addSecs(thirtyDays) };
}

const Provider<std::shared_ptr<VisitRepository>> visitRepositoryProvider { "visitRepository",
    [](Ref &ref) { return std::make_shared<VisitRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<VisitCreationNotifier>> visitCreationProvider { "visitCreation",
    [](Ref &ref) {
        return makeStateHolder<VisitCreationNotifier>(
            ref.watch(visitRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const ProviderFamily<AsyncValue<QList<Visit>>, QString> patientVisitsProvider { "patientVisits",
    [](Ref &ref, const QString &patientId) {
        return followClinicQuery<QList<Visit>>(
            ref, visitRepositoryProvider, [&](const VisitRepository &repository, const QString &clinicId) {
                return repository.watchVisitsForPatient(patientId, clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<qint64>> todayVisitsCountProvider { "todayVisitsCount",
    [](Ref &ref) {
        return figureOf<qint64>(ref, 0, [](std::shared_ptr<VisitRepository> repository, QString clinicId) {
            return repository->getTodayVisitsCount(clinicId);
        });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<OrderedCounts>> visitTypeCountsProvider { "visitTypeCounts",
    [](Ref &ref) {
        return figureOf<OrderedCounts>(
            ref, {}, [](std::shared_ptr<VisitRepository> repository, QString clinicId) {
                return repository->getVisitTypeCounts(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<FollowUpWithPatient>>> upcomingFollowUpsProvider { "upcomingFollowUps",
    [](Ref &ref) {
        return followClinicQuery<QList<FollowUpWithPatient>>(
            ref, visitRepositoryProvider,
            [clock = ref.watch(clockProvider)](const VisitRepository &repository, const QString &clinicId) {
                // The local date decides the day: at 23:30 on 14 June the window is still centred
                // on the midnight that began 14 June.
                const auto [from, to] = followUpWindow(clock->now().localDate());
                return repository.watchUpcomingFollowUps(clinicId, from, to);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
