/*
 * Turns appointments, follow-ups, low stock and sync counts into three lists of cards. The view
 * follows five providers; each answer replaces its own part of the shared inputs and calls
 * _refresh, which runs notificationFeeds over the whole set and gives the results to the three
 * list models. notificationFeeds itself reads no provider and takes the current time as an
 * argument.
 */
#include "features/notifications/screens/notifications_view.h"

#include "core/utils/clock.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/page_navigator_provider.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Red marks overdue follow-ups and failed syncs, amber low stock and waiting changes.
const QColor red(0xFFEF4444u);
const QColor amber(0xFFF59E0Bu);

QString formatted(const DateTime &at, const QString &pattern)
{
    // A fixed locale keeps day names, months and AM/PM in English whatever the system is set to.
    // The time is made local first, so a card shows the hour on the user's own clock.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(at.toLocal().toQDateTime(), pattern);
}

} // namespace

NotificationFeeds notificationFeeds(const NotificationInputs &inputs, const DateTime &now)
{
    // Times are compared as microseconds since the epoch: 86'400'000'000 is 24 hours and
    // 604'800'000'000 is seven times that. Each range includes its start and leaves out its end,
    // so a time at exactly startOfTomorrow is upcoming, not today.
    const qint64 startOfToday = DateTime::localMidnight(now.localDate()).microsecondsSinceEpoch();
    const qint64 startOfTomorrow = startOfToday + 86'400'000'000LL;
    const qint64 endOfWeek = startOfToday + 604'800'000'000LL;
    auto isToday = [&](const DateTime &t) {
        const qint64 us = t.microsecondsSinceEpoch();
        return us >= startOfToday && us < startOfTomorrow;
    };
    auto isUpcoming = [&](const DateTime &t) {
        const qint64 us = t.microsecondsSinceEpoch();
        return us >= startOfTomorrow && us < endOfWeek;
    };
    // Asked for follow-ups alone: yesterday's follow-up becomes an alert, yesterday's appointment
    // appears nowhere. Both kinds are left out from endOfWeek on.
    auto isOverdue = [&](const DateTime &t) { return t.microsecondsSinceEpoch() < startOfToday; };

    NotificationFeeds feeds;
    for (const Appointment &a : inputs.appointments) {
        if (isToday(a->scheduledAt))
            feeds.today.append({ u"event"_s, u"Appointment — "_s + a->patientName,
                formatted(a->scheduledAt, u"h:mm AP"_s), a->status, std::nullopt });
        else if (isUpcoming(a->scheduledAt))
            feeds.upcoming.append({ u"event"_s, u"Appointment — "_s + a->patientName,
                formatted(a->scheduledAt, u"ddd d MMM, h:mm AP"_s), a->status, std::nullopt });
    }
    for (const FollowUpWithPatient &f : inputs.followUps) {
        if (!f.visit.followUpDate)
            continue;
        const DateTime &due = *f.visit.followUpDate;
        if (isToday(due))
            feeds.today.append({ u"event_repeat"_s, u"Follow-up due — "_s + f.patientName, u"Today"_s,
                std::nullopt, std::nullopt });
        else if (isUpcoming(due))
            feeds.upcoming.append({ u"event_repeat"_s, u"Follow-up due — "_s + f.patientName,
                formatted(due, u"ddd d MMM"_s), std::nullopt, std::nullopt });
        else if (isOverdue(due))
            feeds.alerts.append({ u"warning"_s, u"Overdue follow-up — "_s + f.patientName,
                u"Was due "_s + formatted(due, u"d MMM"_s), std::nullopt, red });
    }
    // By title, code unit by code unit: appointments before follow-ups, each by patient name.
    std::stable_sort(feeds.upcoming.begin(), feeds.upcoming.end(),
        [](const FeedItem &a, const FeedItem &b) { return a.title < b.title; });
    for (const Medicine &m : inputs.lowStock) {
        // The space belongs to the unit, so 4 with tablets reads "4 tablets remaining" and 4 with
        // no unit "4 remaining".
        const QString unit = m->unit && !m->unit->isEmpty() ? u" "_s + *m->unit : QString();
        feeds.alerts.append({ u"inventory_2"_s, u"Low stock — "_s + m->medicineName,
            QString::number(m->stockQuantity) + unit + u" remaining"_s, std::nullopt, amber });
    }
    // A count of zero adds no card. The alerts are not sorted, so the sync cards stay after the
    // overdue and low-stock ones.
    if (inputs.failedItems > 0)
        feeds.alerts.append(
            { u"cloud_off"_s, QString::number(inputs.failedItems) + u" record(s) failed to sync"_s,
                u"Last attempt"_s, std::nullopt, red });
    if (inputs.pending > 0)
        feeds.alerts.append(
            { u"cloud_upload"_s, QString::number(inputs.pending) + u" change(s) waiting to sync"_s,
                u"Will sync automatically once online"_s, std::nullopt, amber });
    return feeds;
}

// The models are children of the view, which deletes them. Their properties are CONSTANT, so the
// objects must stay the same and only their rows change.
NotificationsView::NotificationsView(QObject *parent)
    : ContainerBound(parent)
    , _today(new FeedListModel(this))
    , _upcoming(new FeedListModel(this))
    , _alerts(new FeedListModel(this))
{
}

NotificationsView::~NotificationsView() = default;

void NotificationsView::bindContainer(ProviderContainer *container)
{
    // Clears what an earlier container supplied, so that a null container leaves the feeds empty
    // after the refresh at the end.
    _inputs = {};
    if (container) {
        // A value still loading or failed contributes nothing.
        followValue(
            *container, comingWeekAppointmentsProvider, [this](const AsyncValue<QList<Appointment>> &value) {
                _inputs.appointments = value.valueOrNone().value_or(QList<Appointment>());
                _refresh();
            });
        followValue(*container, upcomingFollowUpsProvider,
            [this](const AsyncValue<QList<FollowUpWithPatient>> &value) {
                _inputs.followUps = value.valueOrNone().value_or(QList<FollowUpWithPatient>());
                _refresh();
            });
        followValue(*container, lowStockMedicinesProvider, [this](const AsyncValue<QList<Medicine>> &value) {
            _inputs.lowStock = value.valueOrNone().value_or(QList<Medicine>());
            _refresh();
        });
        followValue(*container, pendingChangesCountProvider, [this](const AsyncValue<qint64> &value) {
            _inputs.pending = value.valueOrNone().value_or(0);
            _refresh();
        });
        // The errors are a plain state, not an AsyncValue, so no loading case needs a fallback;
        // only their number is kept.
        followState(*container, lastSyncErrorsProvider, [this](const QList<SyncError> &errors) {
            _inputs.failedItems = errors.size();
            _refresh();
        });
    }
    _refresh();
}

void NotificationsView::_refresh()
{
    // The time is read at each refresh, so the day's bounds move on with it.
    const NotificationFeeds feeds = notificationFeeds(_inputs, clock().now());
    _today->setItems(feeds.today);
    _upcoming->setItems(feeds.upcoming);
    _alerts->setItems(feeds.alerts);
}

void NotificationsView::back()
{
    service(pageNavigatorProvider).backOr(u"/dashboard"_s);
}

} // namespace tovira
