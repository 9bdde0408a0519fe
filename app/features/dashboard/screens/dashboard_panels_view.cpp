/*
 * Feeds the dashboard's panels. follow() subscribes to five providers, and each listener rebuilds
 * its panel's state from the new value and then emits changed(). The trend, breakdown, patient and
 * stock panels store finished rows, while appointments are stored as records and cut down to the
 * present day on each call of today(). The calendar values and quick actions hold no state of
 * their own: they are worked out from the clock, or from the role and the navigation items, when
 * asked for.
 */
#include "features/dashboard/screens/dashboard_panels_view.h"

#include "core/auth/route_permissions.h"
#include "core/theme/app_nav_item.h"
#include "core/theme/frame_navigation.h"
#include "core/utils/clock.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/dashboard/screens/dashboard_view.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "features/visits/providers/visit_providers.h"

#include <QColor>
#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// A fixed locale keeps month names and AM/PM in English whatever the system's language is.
QLocale usLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Alpha comes first in each value, as QColor::fromRgba() expects.
const QList<quint32> donutPalette { 0xFF6C5CE7, 0xFF3B82F6, 0xFF22C55E, 0xFFF59E0B, 0xFF06B6D4 };

// Starts from a new state without rows, so assigning the result drops the rows of the earlier
// value and the listener can simply append. The panel gets the fixed failure text, not the error's
// own.
template<typename T>
PanelState statusOf(const AsyncValue<T> &value, const QString &failure)
{
    PanelState state;
    state.loading = value.isLoading();
    state.failure = value.hasError() ? failure : QString();
    return state;
}

} // namespace

// Goes by the local calendar date, not by a span of hours: at 23:00, an appointment at 08:00 the
// same day is included and one at 00:30 the next day is not.
QList<Appointment> appointmentsOfDay(const QList<Appointment> &all, const DateTime &now)
{
    const QDate day = now.localDate();
    QList<Appointment> result;
    for (const Appointment &appointment : all) {
        if (appointment->scheduledAt.localDate() == day)
            result.append(appointment);
    }
    // The stable sort keeps appointments at the same instant in the order they came in.
    std::stable_sort(result.begin(), result.end(), [](const Appointment &a, const Appointment &b) {
        return a->scheduledAt.microsecondsSinceEpoch() < b->scheduledAt.microsecondsSinceEpoch();
    });
    return result;
}

// Stock must be above the threshold to be good: with a threshold of 10, 11 is "good" and 10 is
// "low_stock". Without a threshold the answer is "good" even at 0.
QString stockStatus(const Medicine &medicine)
{
    const auto &threshold = medicine->lowStockThreshold;
    return !threshold || medicine->stockQuantity > *threshold ? u"good"_s : u"low_stock"_s;
}

// Counts the empty cells before the 1st: a month that starts on a Wednesday gives 3 % 7 = 3, one
// that starts on a Sunday gives 7 % 7 = 0.
int calendarLeadingBlanks(QDate anyDayOfMonth)
{
    // Qt counts Monday 1 … Sunday 7; the calendar's week starts on Sunday.
    return QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1).dayOfWeek() % 7;
}

// The entries follow the order of the paths listed here, not that of appNavItems(), and a path
// with no navigation item is left out. Without a role no permission is checked, so nothing is held
// back.
QVariantList wideQuickActions(std::optional<UserRole> role)
{
    static const QStringList order { u"/appointments"_s, u"/patients/register"_s, u"/billing"_s,
        u"/medicines"_s, u"/reports"_s };
    QVariantList entries;
    for (const QString &path : order) {
        if (role && !RoutePermissions::canAccess(path, *role))
            continue;
        for (const AppNavItem &item : appNavItems()) {
            if (item.path == path)
                entries.append(QVariant::fromValue(item));
        }
    }
    return entries;
}

DashboardPanelsView::DashboardPanelsView(QObject *parent)
    : DashboardSection(parent)
{
}

DashboardPanelsView::~DashboardPanelsView() = default;

void DashboardPanelsView::follow(ProviderContainer &container)
{
    keep(container.listen(
        appointmentsTrendProvider,
        [this](const AsyncValue<QList<std::pair<DateTime, qint64>>> &value) {
            _trend = statusOf(value, u"Failed to load trend."_s);
            qint64 largest = 0;
            if (value.hasValue()) {
                for (const auto &[day, count] : value.value()) {
                    largest = std::max(largest, count);
                    _trend.rows.append(QVariantMap { { u"count"_s, count } });
                }
            }
            // All zero draws nothing: the panel shows its empty message instead.
            if (largest == 0)
                _trend.rows.clear();
            // One above the largest count: 2, 5 and 3 give 6. With no value or only zeros it is 1,
            // so it is never zero as the top of a scale.
            _trendMax = int(largest) + 1;
            Q_EMIT changed();
        },
        true));
    keep(container.listen(
        visitTypeCountsProvider,
        [this](const AsyncValue<OrderedCounts> &value) {
            _donut = statusOf(value, u"Failed to load breakdown."_s);
            qint64 total = 0;
            if (value.hasValue()) {
                int index = 0;
                // Colours go by position, not by type: the sixth type gets the first colour again,
                // and a type changes colour if its place in the list changes.
                for (const auto &[type, count] : value.value()) {
                    total += count;
                    _donut.rows.append(QVariantMap { { u"type"_s, type }, { u"count"_s, count },
                        { u"color"_s, QColor::fromRgba(donutPalette.at(index++ % donutPalette.size())) } });
                }
            }
            // Counts that add up to zero leave no shares to draw, so the rows go, as in the trend
            // panel.
            if (total == 0)
                _donut.rows.clear();
            Q_EMIT changed();
        },
        true));
    keep(container.listen(
        comingWeekAppointmentsProvider,
        [this](const AsyncValue<QList<Appointment>> &value) {
            // The records are kept instead of finished rows, so today() can choose by the date at
            // the time of the call, even if the day has changed since this value came. Without a
            // value the list is emptied, and no old appointments remain beside a failure.
            _todayLoading = value.isLoading();
            _todayFailure = value.hasError() ? u"Failed to load appointments."_s : QString();
            _appointments = value.hasValue() ? value.value() : QList<Appointment>();
            Q_EMIT changed();
        },
        true));
    // A panel of one row a record, for the first `most` records of its provider (all for -1).
    const auto followRows = [this, &container](const auto &provider, PanelState &panel, const QString &failure,
                                qsizetype most, auto rowOf) {
        // The listener runs after this call has returned, so it copies the failure text, the limit
        // and the row function. The panel is held by reference and must live as long as the
        // subscription; the calls here pass members.
        keep(container.listen(
            provider,
            [this, &panel, failure, most, rowOf](const auto &value) {
                panel = statusOf(value, failure);
                if (value.hasValue()) {
                    // mid() with a length of -1 takes everything from the start, which is how -1
                    // means all. With 2, a list of one record gives just that one.
                    for (const auto &record : value.value().mid(0, most))
                        panel.rows.append(rowOf(record));
                }
                Q_EMIT changed();
            },
            true));
    };
    // A patient without a name gets "?" as the initial, and one without an age an empty text. The
    // whole record goes along under "patient" beside the display texts.
    followRows(recentPatientsProvider, _recent, u"Failed to load patients."_s, 2, [](const Patient &patient) {
        const QString name = patient->fullName;
        return QVariantMap {
            { u"id"_s, patient->id },
            { u"initial"_s, name.isEmpty() ? u"?"_s : name.left(1).toUpper() },
            { u"fullName"_s, name },
            { u"ageText"_s, patient->age ? QString::number(*patient->age) + u"y"_s : QString() },
            { u"patient"_s, QVariant::fromValue(patient) },
        };
    });
    followRows(trackedMedicinesProvider, _stock, u"Failed to load stock."_s, -1, [](const Medicine &medicine) {
        return QVariantMap { { u"name"_s, medicine->medicineName },
            { u"stockText"_s, QString(u"Stock: "_s + QString::number(medicine->stockQuantity)) },
            { u"status"_s, stockStatus(medicine) } };
    });
}

// Filters and sorts anew on each call, with the loading flag and failure text stored by the
// listener in follow().
PanelState DashboardPanelsView::today() const
{
    PanelState state;
    state.loading = _todayLoading;
    state.failure = _todayFailure;
    for (const Appointment &appointment : appointmentsOfDay(_appointments, clock().now())) {
        state.rows.append(QVariantMap {
            { u"time"_s, usLocale().toString(appointment->scheduledAt.toLocal().time(), u"h:mm AP"_s) },
            { u"patientName"_s, appointment->patientName },
            { u"status"_s, appointment->status },
        });
    }
    return state;
}

QVariantList DashboardPanelsView::quickGrid() const
{
    QVariantList entries;
    for (const AppNavItem &item : FrameNavigation::sidebarEntries(role()))
        entries.append(QVariant::fromValue(item));
    return entries;
}

// The calendar values each read the clock anew and use the local date, so after midnight or a new
// month the next read is already right.
QString DashboardPanelsView::monthTitle() const
{
    return usLocale().toString(clock().now().localDate(), u"MMMM yyyy"_s);
}

int DashboardPanelsView::leadingBlanks() const
{
    return calendarLeadingBlanks(clock().now().localDate());
}

int DashboardPanelsView::daysInMonth() const
{
    return clock().now().localDate().daysInMonth();
}

int DashboardPanelsView::todayDay() const
{
    return clock().now().localDate().day();
}

} // namespace tovira
