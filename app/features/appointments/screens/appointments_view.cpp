/*
 * Feeds the appointments page and carries out its check-in and cancel actions. The container's
 * page provider pushes each value into the list model, with the loading and failure fields set
 * first and one change signal sent last. Card actions arrive as ids, are looked up in the loaded
 * records and go on as detached coroutines, which call the appointment notifier and report the
 * outcome in a snack bar.
 */
#include "features/appointments/screens/appointments_view.h"

#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/appointments/screens/appointment_operations.h"
#include "features/dashboard/screens/dashboard_view.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

bool canCheckIn(const QVariantMap &profile)
{
    const std::optional<UserRole> role = profileRole(profile);
    // A profile for which profileRole finds no role may check in; of the known roles only the
    // doctor may not.
    return !role || *role != UserRole::doctor;
}

AppointmentsView::AppointmentsView(QObject *parent)
    : ContainerBound(parent)
    , _list(new AppointmentListModel(this))
{
}

AppointmentsView::~AppointmentsView() = default;

void AppointmentsView::bindContainer(ProviderContainer *container)
{
    if (!container)
        return;
    followValue(*container, appointmentPagesProvider, [this](const AsyncValue<ListPage<Appointment>> &value) {
        _loading = value.isLoading();
        _failure = value.hasError() ? u"Failed to load appointments: "_s + value.errorText() : QString();
        _list->setValue(value);
        Q_EMIT changed();
    });
}

void AppointmentsView::setProfile(const QVariantMap &profile)
{
    // An equal map returns early, so rebinding the same profile neither touches the buttons nor
    // signals a change.
    if (profile == _profile)
        return;
    _profile = profile;
    _list->setCheckInAllowed(canCheckIn(_profile));
    Q_EMIT changed();
}

std::optional<Appointment> AppointmentsView::appointment(const QString &id) const
{
    for (const Appointment &a : _list->records()) {
        if (a->id == id)
            return a;
    }
    return std::nullopt;
}

void AppointmentsView::refresh()
{
    if (container())
        container()->invalidate(appointmentPagesProvider);
}

void AppointmentsView::back()
{
    service(pageNavigatorProvider).backOr(u"/dashboard"_s);
}

void AppointmentsView::checkIn(const QString &id)
{
    // An id that has left the list since the card was drawn does nothing.
    if (const auto found = appointment(id))
        detachAppointmentOperation(_checkIn(*found));
}

QCoro::Task<void> AppointmentsView::_checkIn(Appointment appointment)
{
    // The page can be closed while the backend works, so self is tested after the await and before
    // service() touches this object again.
    QPointer<AppointmentsView> self(this);
    if (!container())
        co_return;
    // The shared pointer keeps the notifier alive across the await, even if the container drops it
    // meanwhile.
    std::shared_ptr<AppointmentNotifier> holder = container()->read(appointmentActionProvider);
    const bool done = co_await holder->setStatus(appointment->id);
    if (!self)
        co_return;
    service(snackBarProvider)
        .show(done ? appointment->patientName + u" checked in."_s : u"Failed to check in."_s);
}

void AppointmentsView::confirmCancel(const QString &id)
{
    if (const auto found = appointment(id))
        detachAppointmentOperation(_confirmCancel(*found));
}

QCoro::Task<void> AppointmentsView::_confirmCancel(Appointment appointment)
{
    QPointer<AppointmentsView> self(this);
    auto asking = service(dialogHostProvider)
                      .confirm(u"Cancel appointment?"_s,
                          u"Cancel the appointment for "_s + appointment->patientName + u"?"_s,
                          u"Yes, Cancel"_s, u"No"_s, true);
    const bool yes = co_await std::move(asking);
    // The container is tested again here because it can go away while the question is open. A "No"
    // ends without a message.
    if (!self || !yes || !container())
        co_return;
    std::shared_ptr<AppointmentNotifier> holder = container()->read(appointmentActionProvider);
    const bool done = co_await holder->cancel(appointment->id);
    if (!self)
        co_return;
    service(snackBarProvider).show(done ? u"Appointment cancelled."_s : u"Failed to cancel appointment."_s);
}

} // namespace tovira
