/*
 * Connects the appointment repository to the screens through providers. The repository is built on
 * the app database, and both the action holder and the queries obtain it from its provider. Most
 * queries go through followClinicQuery, which hands the clinic id to a small function that picks
 * the repository call. The queries are AutoDispose, while the repository and the action holder
 * keep the default lifetime.
 */
#include "features/appointments/providers/appointment_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<AppointmentRepository>> appointmentRepositoryProvider {
    "appointmentRepository",
    [](Ref &ref) { return std::make_shared<AppointmentRepository>(ref.watch(appDatabaseProvider)); }
};

const Provider<std::shared_ptr<AppointmentNotifier>> appointmentActionProvider { "appointmentAction",
    [](Ref &ref) {
        // The holder gets the signed-in profile along with the repository, so the operations'
        // callers pass no user or clinic.
        return makeStateHolder<AppointmentNotifier>(
            ref.watch(appointmentRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Appointment>>> appointmentsProvider { "appointments",
    [](Ref &ref) {
        return followClinicQuery<QList<Appointment>>(ref, appointmentRepositoryProvider,
            [](const AppointmentRepository &repository, const QString &clinicId) {
                return repository.watchAppointments(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<ListPage<Appointment>>> appointmentPagesProvider { "appointmentPages",
    [](Ref &ref) {
        return followClinicQuery<ListPage<Appointment>>(ref, appointmentRepositoryProvider,
            [](const AppointmentRepository &repository, const QString &clinicId) {
                return repository.pageAppointments(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<qint64>> todayAppointmentsCountProvider { "todayAppointmentsCount",
    [](Ref &ref) {
        // Counted by the database; live, as the appointment list is.
        return followClinicQuery<qint64>(ref, appointmentRepositoryProvider,
            [](const AppointmentRepository &repository, const QString &clinicId) {
                return repository.watchTodayCount(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<Appointment>>> comingWeekAppointmentsProvider { "comingWeekAppointments",
    [](Ref &ref) {
        // Read by range, so that the dashboard and the notifications do not load every appointment.
        // A day more than the week: the notifications end it 7 x 24 hours after midnight, which a
        // clock change moves past the seventh local midnight; their own bounds still decide.
        return followClinicQuery<QList<Appointment>>(ref, appointmentRepositoryProvider,
            [](const AppointmentRepository &repository, const QString &clinicId) {
                // Eight days are today and the seven after it. If clocks go forward during the
                // week, seven local days last 167 hours, so 7 x 24 = 168 hours end at 01:00 on the
                // eighth day, which this range still covers.
                return repository.watchComingDays(clinicId, 8);
            });
    },
    Lifetime::AutoDispose };

// This one uses asyncFactory instead of followClinicQuery, so it has to deal with the signed-out
// case itself.
const Provider<AsyncValue<QList<std::pair<DateTime, qint64>>>> appointmentsTrendProvider {
    "appointmentsTrend",
    [](Ref &ref) {
        using Trend = QList<std::pair<DateTime, qint64>>;
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        // Without a clinic the answer is a finished empty list, neither loading nor an error.
        if (!clinicId)
            return AsyncValue<Trend>::data({});
        std::shared_ptr<AppointmentRepository> repository = ref.watch(appointmentRepositoryProvider);
        // asyncFactory returns a function that is called at once with ref. The repository and the
        // clinic id are captured by value, so the inner function holds no reference to locals of
        // this call.
        return asyncFactory<Trend>([repository, clinicId = *clinicId](
                                       Ref) { return repository->appointmentsPerDay(clinicId); })(ref);
    },
    Lifetime::AutoDispose
};

} // namespace tovira
