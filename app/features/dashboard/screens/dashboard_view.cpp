/*
 * Gathers the clinic name, the day's figures, the pending count and the failed sync items into
 * members, and turns them into the texts and maps the page binds to. Listeners set up in follow()
 * each store their part and emit changed(), after which bindings read the getters again. Signing
 * out starts at confirmLogout() with a fresh pending count and leads either to _logout() or to
 * unsyncedChangesFound, whose answer returns through answerLogout(). The asynchronous steps hold a
 * QPointer and test it after a wait before touching the view, because the page may be gone by
 * then.
 */
#include "features/dashboard/screens/dashboard_view.h"

#include "core/theme/frame_navigation.h"
#include "core/utils/clock.h"
#include "core/utils/format_pkr.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/pending_changes_total.h"

#include "core/theme/snack_bar_queue.h"
#include "core/theme/startup_milestones.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcDashboard, "tovira.dashboard")

namespace tovira {

// The limits are exclusive: 11:59 is still morning, 12:00 to 16:59 is afternoon and 17:00 starts
// the evening. An invalid time has hour -1 and so reads as morning.
QString dashboardGreeting(QTime time)
{
    const int hour = time.hour();
    if (hour < 12)
        return u"Good Morning"_s;
    if (hour < 17)
        return u"Good Afternoon"_s;
    return u"Good Evening"_s;
}

QString welcomeFirstName(const QString &fullName)
{
    // Splitting on runs of whitespace makes "  Sara   Khan " yield "Sara", while a name of blanks
    // only yields no words and falls back.
    const QStringList words = fullName.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    return words.isEmpty() ? u"there"_s : words.first();
}

QString roleLabel(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return u"Admin"_s;
    case UserRole::doctor:
        return u"Doctor"_s;
    // Receptionist leaves the switch to share the final return, so the function has a result on
    // every path without a default label.
    case UserRole::receptionist:
        break;
    }
    return u"Receptionist"_s;
}

QString dashboardRevenueText(double amount)
{
    return u"Rs "_s + formatWholeNumber(amount, false);
}

QString changesCounted(qint64 count)
{
    return QString::number(count) + u" change"_s + (count == 1 ? QString() : u"s"_s);
}

QString unsyncedChangesMessage(qint64 total)
{
    return changesCounted(total)
        + u" have not reached the server yet. Logging out now permanently removes them from this device."_s;
}

QString DashboardFigure::text(const std::function<QString(double)> &format) const
{
    // Failure is tested before loading, so a figure with both flags set shows the dash. The
    // formatter is called only when a value can be shown.
    if (failed)
        return u"—"_s;
    if (loading)
        return u"…"_s;
    return format(value);
}

namespace {

template<typename T>
DashboardFigure figureOf(const AsyncValue<T> &value)
{
    DashboardFigure figure;
    figure.loading = value.isLoading();
    // An error counts as a failure only when no value is held. If a reading fails but the value
    // still carries an earlier 5, the card goes on showing 5 instead of a dash.
    figure.failed = value.hasError() && !value.hasValue();
    if (value.hasValue())
        figure.value = double(value.value());
    return figure;
}

QString wholeNumber(double value)
{
    return formatWholeNumber(value, false);
}

// The accent is an ARGB number whose top byte is the alpha. fromRgba() keeps that byte, so the FF
// in 0xFF22C55E makes the colour opaque.
QVariantMap card(const QString &icon, const QString &label, const QString &value, quint32 accent)
{
    return { { u"icon"_s, icon }, { u"label"_s, label }, { u"value"_s, value },
        { u"accent"_s, QColor::fromRgba(accent) } };
}

/// Runs a step of the sign-out without waiting for it; a failure is only logged, after `failure`.
QCoro::Task<void> runLogged(
    QPointer<DashboardView> self, QCoro::Task<void> (DashboardView::*step)(), const char *failure)
{
    try {
        // The QPointer is dereferenced at once, so the view must be alive when the step starts.
        // Callers drop the returned task, so an exception not caught here would reach nobody.
        co_await (self->*step)();
    } catch (const std::exception &error) {
        qCWarning(lcDashboard) << failure << error.what();
    }
}

} // namespace

DashboardView::DashboardView(QObject *parent)
    : DashboardSection(parent)
{
}

DashboardView::~DashboardView() = default;

void DashboardView::follow(ProviderContainer &container)
{
    // The milestone is marked before the signal, once nothing on the cards is loading. Later
    // updates mark it again, so the call repeats over the life of the view.
    auto notify = [this] {
        if (figuresShown())
            StartupMilestones::instance()->markDashboardFigures();
        Q_EMIT changed();
    };
    keep(container.listen(
        currentClinicProvider,
        [this, notify](const AsyncValue<std::optional<Clinic>> &value) {
            // Reset first, so that a loading, failed or absent clinic brings back the fallback
            // titles instead of leaving the previous clinic's name on screen.
            _clinicName.reset();
            if (value.hasValue() && value.value())
                _clinicName = value.value()->fields().name;
            notify();
        },
        true));
    keep(container.listen(
        dashboardStatsProvider,
        [this, notify](const AsyncValue<OrderedCounts> &value) {
            _statsLoading = value.isLoading();
            _statsError = value.hasError() ? u"Failed to load stats: "_s + value.errorText() : QString();
            // Both counts return to 0 before the loop, so a key missing from the result shows 0
            // and not a number from an earlier reading.
            _totalPatients = 0;
            _newPatientsToday = 0;
            if (value.hasValue()) {
                for (const auto &[key, count] : value.value()) {
                    if (key == u"totalPatients"_s)
                        _totalPatients = count;
                    else if (key == u"newPatientsToday"_s)
                        _newPatientsToday = count;
                }
            }
            notify();
        },
        true));
    // The captured reference is bound to a member of this view, not to a local, so it stays valid
    // after follow() returns for as long as the view exists.
    const auto followFigure = [this, &container, notify](const auto &provider, DashboardFigure &figure) {
        keep(container.listen(
            provider,
            [&figure, notify](const auto &value) {
                figure = figureOf(value);
                notify();
            },
            true));
    };
    followFigure(todayVisitsCountProvider, _visits);
    followFigure(lowStockCountProvider, _lowStock);
    followFigure(todayRevenueProvider, _revenue);
    followFigure(todayAppointmentsCountProvider, _appointments);
    keep(container.listen(
        pendingChangesCountProvider,
        [this, notify](const AsyncValue<qint64> &value) {
            // While the count is loading or has failed without a value, the last known number
            // stays, so the sync pill does not jump to another text in between.
            if (value.hasValue())
                _pending = value.value();
            notify();
        },
        true));
    keep(container.listenState(lastSyncErrorsProvider, [this, notify](const QList<SyncError> &errors) {
        _failedItems = int(errors.size());
        notify();
    }));
    // The connection to the previous container's controller is dropped first; otherwise its runs
    // would still trigger recounts here. On the first call the handle is empty and disconnecting
    // does nothing.
    disconnect(_runEnded);
    if (const std::shared_ptr<SyncStateNotifier> controller = container.read(syncControllerProvider)) {
        _runEnded = connect(controller.get(), &SyncStateNotifier::runEnded, this, [this](bool changedRows) {
            if (changedRows)
                _recountAfterPull();
        });
    }
}

QString DashboardView::fullName() const
{
    return profile().value(u"fullName"_s).toString();
}

QString DashboardView::roleText() const
{
    const auto current = role();
    return current ? roleLabel(*current) : QString();
}

QString DashboardView::appBarTitle() const
{
    // An empty clinic name is treated like a missing one, so the bar is not left blank.
    return _clinicName && !_clinicName->isEmpty() ? *_clinicName : u"Dashboard"_s;
}

QString DashboardView::drawerClinicName() const
{
    return _clinicName && !_clinicName->isEmpty() ? *_clinicName : u"Tovira"_s;
}

QVariantList DashboardView::statCards() const
{
    // Without the patient stats no card is shown at all. The other four figures settle separately,
    // so their cards can show a placeholder of their own beside finished ones.
    if (_statsLoading || !_statsError.isEmpty())
        return {};
    return {
        card(u"people"_s, u"Total Patients"_s, QString::number(_totalPatients), 0xFF22C55E),
        card(u"person_add"_s, u"New Today"_s, QString::number(_newPatientsToday), 0xFF3B82F6),
        card(u"medical_services"_s, u"Today's Visits"_s, _visits.text(wholeNumber), 0xFF6C5CE7),
        card(u"inventory_2"_s, u"Low Stock"_s, _lowStock.text(wholeNumber), 0xFFF59E0B),
        card(u"payments"_s, u"Today's Revenue"_s, _revenue.text(dashboardRevenueText), 0xFF06B6D4),
        card(u"event"_s, u"Appointments"_s, _appointments.text(wholeNumber), 0xFFF43F5E),
    };
}

bool DashboardView::figuresShown() const
{
    if (_statsLoading)
        return false;
    // Only the loading flag matters: a failed figure counts as settled, so one broken provider
    // does not hold back the milestone.
    for (const DashboardFigure *figure : { &_visits, &_lowStock, &_revenue, &_appointments }) {
        if (figure->loading)
            return false;
    }
    return true;
}

int DashboardView::alertCount() const
{
    // A low-stock list still loading or failed counts 0.
    const int lowStock = (_lowStock.loading || _lowStock.failed) ? 0 : int(_lowStock.value);
    // With 3 low-stock medicines and 2 failed items the badge shows 5; while the stock figure is
    // loading it shows 2.
    return lowStock + _failedItems;
}

QString DashboardView::greetingLine() const
{
    // The clock is read on each call, but bindings ask again only on changed(), so the passing of
    // noon alone does not alter the greeting.
    return dashboardGreeting(clock().now().toLocal().time()) + u", "_s + fullName() + u" 👋"_s;
}

QString DashboardView::firstNameLine() const
{
    return welcomeFirstName(fullName()) + u" 👋"_s;
}

QString DashboardView::todayText() const
{
    // The locale is fixed so that day and month names stay English, like the rest of the page,
    // whatever the device's language.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(clock().now().localDate(), u"dddd, d MMM yyyy"_s);
}

QString DashboardView::syncPillText() const
{
    return everythingSynced() ? u"Everything synced"_s : QString::number(_pending) + u" pending sync"_s;
}

QVariantList DashboardView::navEntries() const
{
    QVariantList entries;
    for (const AppNavItem &item : FrameNavigation::sidebarEntries(role()))
        entries.append(QVariant::fromValue(item));
    return entries;
}

void DashboardView::refresh()
{
    if (!container())
        return;
    container()->invalidate(dashboardStatsProvider);
    container()->invalidate(todayVisitsCountProvider);
}

// Called only after runs that changed rows. It covers what refresh() covers and adds the
// visit-type counts and the appointment trend.
void DashboardView::_recountAfterPull()
{
    if (!container())
        return;
    container()->invalidate(dashboardStatsProvider);
    container()->invalidate(todayVisitsCountProvider);
    container()->invalidate(visitTypeCountsProvider);
    container()->invalidate(appointmentsTrendProvider);
}

QCoro::Task<std::optional<qint64>> DashboardView::_readPendingTotal()
{
    // The result is empty when there is no container or the view went away during the wait.
    // Callers must take that as "unknown", not as zero, since zero permits signing out.
    QPointer<DashboardView> self(this);
    if (!container())
        co_return std::nullopt;
    // A fresh reading, not the live figure: right after a run that figure may lag behind.
    const qint64 total = co_await pendingChangesTotal(container()->read(appDatabaseProvider));
    if (!self)
        co_return std::nullopt;
    co_return total;
}

void DashboardView::_setSigningOut(bool signingOut)
{
    if (_signingOut == signingOut)
        return;
    _signingOut = signingOut;
    Q_EMIT changed();
}

void DashboardView::_logout(bool discardUnsynced)
{
    // The session holder of the page's container is the one the page shows.
    if (!container())
        return;
    const std::shared_ptr<AuthNotifier> auth = container()->read(authProvider);
    // Shown until it ends: signed out (the page goes) or refused, said by the root.
    _setSigningOut(true);
    // Connected before signOut() is called, so an end reported during that call is not missed. The
    // single-shot connection removes itself, so repeated attempts do not pile up handlers.
    connect(
        auth.get(), &AuthNotifier::signOutFinished, this, [this] { _setSigningOut(false); },
        Qt::SingleShotConnection);
    auth->signOut(discardUnsynced);
}

void DashboardView::confirmLogout()
{
    runLogged(this, &DashboardView::_checkThenLogout, "reading the pending changes failed:");
}

QCoro::Task<void> DashboardView::_checkThenLogout()
{
    QPointer<DashboardView> self(this);
    const std::optional<qint64> total = co_await _readPendingTotal();
    if (!self || !total)
        co_return;
    // Only a confirmed zero signs out directly, and even then without permission to discard.
    // Otherwise nothing happens until the page passes the user's choice to answerLogout().
    if (*total == 0)
        _logout(false);
    else
        Q_EMIT unsyncedChangesFound(unsyncedChangesMessage(*total));
}

void DashboardView::answerLogout(const QString &choice)
{
    // Only "discard" allows unsynced changes to be dropped. An unrecognised choice does nothing,
    // so the user stays signed in.
    if (choice == u"discard"_s) {
        _logout(true);
    } else if (choice == u"sync"_s) {
        runLogged(this, &DashboardView::_syncThenLogout, "sync before sign-out failed:");
    }
}

QCoro::Task<void> DashboardView::_syncThenLogout()
{
    QPointer<DashboardView> self(this);
    if (!container())
        co_return;
    // The controller lives as long as the container; keep it across the run.
    std::shared_ptr<SyncStateNotifier> controller = container()->read(syncControllerProvider);
    _setSigningOut(true);
    // The outcome of the run is not examined; the fresh count below decides. Without a controller
    // the run is skipped and the same count still guards the sign-out.
    if (controller)
        co_await controller->syncNow();
    if (!self)
        co_return;
    // Cleared before the recount because the user may have to stay; _logout() sets it again if the
    // sign-out goes ahead.
    _setSigningOut(false);
    const std::optional<qint64> total = co_await _readPendingTotal();
    if (!self || !total)
        co_return;
    if (*total > 0)
        serviceIn(container(), snackBarProvider)
            .show(changesCounted(*total) + u" are still waiting to sync."_s);
    else
        _logout(false);
}

} // namespace tovira
