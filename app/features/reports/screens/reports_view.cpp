/*
 * Shows the figures of one date range and lets the user pick another or print them. setRange
 * stores the range and calls _watch, whose listener fills _value and _shown and emits
 * figuresChanged; the page then reads the getters again. _value is the latest state of the
 * request, while _shown holds the last figures received for this range, so a later reload or
 * failure does not take them off the page.
 */
#include "features/reports/screens/reports_view.h"

#include "core/theme/dialog_host.h"
#include "core/utils/clock.h"
#include "core/utils/format_pkr.h"
#include "features/auth/providers/auth_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"
#include "services/pdf/print_service_provider.h"
#include "services/pdf/reports_pdf_service.h"

#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReportsScreen, "tovira.screens.reports")

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QString dayText(const DateTime &value)
{
    // The locale is fixed, so month names stay English whatever the device's language is.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), u"d MMM yyyy"_s);
}

QVariantMap card(const QString &label, const QString &value)
{
    return { { u"label"_s, label }, { u"value"_s, value } };
}

QVariantList cards(std::initializer_list<QVariantMap> list)
{
    QVariantList result;
    for (const QVariantMap &c : list)
        result.append(c);
    return result;
}

} // namespace

ReportsView::ReportsView(QObject *parent)
    : ContainerBound(parent)
{
}

void ReportsView::bindContainer(ProviderContainer *)
{
    // The argument is not needed, as _watch asks container() itself and also handles there being
    // none.
    _watch();
}

void ReportsView::_watch()
{
    // Dropped before the new watch begins, so the figures of the old range are never shown under
    // the new one.
    _shown.reset();
    _value = AsyncValue<ReportsResult>::loading();
    if (!container()) {
        _subscription = {};
        Q_EMIT figuresChanged();
        return;
    }
    // A new range is a new entry of the family; the previous one is released with its watch.
    _subscription = container()->listen(
        reportsSummaryProvider(_range),
        [this](const AsyncValue<ReportsResult> &value) {
            _value = value;
            // A state without a value, such as loading or an error, leaves the figures already
            // shown as they are.
            if (value.hasValue())
                _shown = value.value();
            Q_EMIT figuresChanged();
        },
        true);
}

bool ReportsView::loading() const
{
    // Once figures are held, fetching them again does not count as loading, so the page is not
    // blanked.
    return !_shown && _value.isLoading();
}

QString ReportsView::failureText() const
{
    // An error is reported only while there are no figures to show in its place.
    return !_shown && _value.hasError() ? u"Failed to load reports: "_s + _value.errorText() : QString();
}

QString ReportsView::rangeText() const
{
    if (!_shown)
        return {};
    const ReportsSummary &summary = _shown->summary;
    // The end is the first moment after the range: the day before it is the last one shown.
    return dayText(summary.start()) + u" \u2013 "_s + dayText(summary.end().addSecs(-86400));
}

QStringList ReportsView::tabTitles()
{
    return { u"Overview"_s, u"Patients"_s, u"Revenue"_s, u"Appointments"_s, u"Doctors"_s, u"Expenses"_s };
}

QVariantList ReportsView::tabs() const
{
    if (!_shown)
        return {};
    // The lists returned below follow the order of tabTitles(); a tab added, removed or moved in
    // one must be changed in the other too.
    const ReportsSummary::Fields &f = _shown->summary.fields();
    const auto count = [](qint64 n) { return QString::number(n); };
    const QString revenue = formatPkr(f.revenue);
    const QString expenses = formatPkr(f.totalExpenses);
    // Subtracted as numbers before formatting, and negative when expenses are higher: 1000 earned
    // and 1500 spent gives -500.
    const QString net = formatPkr(f.revenue - f.totalExpenses);
    return {
        cards({ card(u"Revenue"_s, revenue), card(u"Expenses"_s, expenses), card(u"Net"_s, net),
            card(u"New Patients"_s, count(f.newPatients)),
            card(u"Prescriptions Issued"_s, count(f.prescriptionsIssued)),
            card(u"Visits"_s, count(f.visits)) }),
        cards({ card(u"New Patients"_s, count(f.newPatients)),
            card(u"Total Patients"_s, count(f.totalPatients)), card(u"Visits"_s, count(f.visits)),
            card(u"Prescriptions Issued"_s, count(f.prescriptionsIssued)) }),
        cards({ card(u"Revenue"_s, revenue), card(u"Expenses"_s, expenses), card(u"Net"_s, net) }),
        cards({ card(u"Appointments"_s, count(f.appointments)), card(u"Visits"_s, count(f.visits)) }),
        cards({ card(u"Active Doctors"_s, count(f.activeDoctors)),
            card(u"Total Doctors"_s, count(f.totalDoctors)) }),
        cards({ card(u"Total Expenses"_s, expenses) }),
    };
}

// Amounts are formatted text here, unlike reportsResultValue, which hands out the raw numbers.
QVariantList ReportsView::categories() const
{
    QVariantList rows;
    if (!_shown)
        return rows;
    for (const auto &[category, amount] : _shown->summary.expensesByCategory())
        rows.append(QVariantMap { { u"category"_s, category }, { u"amount"_s, formatPkr(amount) } });
    return rows;
}

// Picking the 1st to the 7th stores the 1st at 00:00 up to the 8th at 00:00, so the whole last day
// counts, and the same day twice gives one full day. _range must be set before _watch, which reads
// it to choose the entry.
void ReportsView::setRange(QDate first, QDate last)
{
    // addDays rolls past the end of a month into the next one.
    _range = std::pair(DateTime::localMidnight(first), DateTime::localMidnight(last.addDays(1)));
    _watch();
}

std::pair<QDate, QDate> ReportsView::pickerBounds(QDate today)
{
    return { QDate(today.year() - 3, 1, 1), today };
}

void ReportsView::back()
{
    serviceIn(container(), pageNavigatorProvider).backOr(u"/dashboard"_s);
}

void ReportsView::pickRange()
{
    _pickRange();
}

QCoro::Task<void> ReportsView::_pickRange()
{
    // The page may be closed while the picker is open; this pointer is then null and the picked
    // range is dropped.
    QPointer<ReportsView> self(this);
    const auto [first, last] = pickerBounds(clock().now().localDate());
    // The picker opens on the days picked before: the stored end is the day after the last one.
    std::optional<DateRange> initial;
    // A stored end of the 8th at 00:00 opens the picker on the 7th. Without the step back, each
    // reopening and confirming would lengthen the range by a day.
    if (_range)
        initial = DateRange { _range->first.localDate(), _range->second.addSecs(-86400).localDate() };
    auto picking = serviceIn(container(), dialogHostProvider).pickDateRange(first, last, initial);
    const std::optional<DateRange> picked = co_await std::move(picking);
    // A cancelled picker leaves the range and its figures untouched.
    if (!picked || !self)
        co_return;
    setRange(picked->start, picked->end);
}

void ReportsView::exportPdf()
{
    if (_shown)
        _export(_shown->summary);
}

// The summary is taken by value so that it lives in the coroutine; a reference into _shown would
// dangle if _watch reset it during a wait.
QCoro::Task<void> ReportsView::_export(ReportsSummary summary)
{
    if (!container())
        co_return;
    // Failures while building or printing are logged, not shown on the page.
    try {
        // Holding the shared pointer keeps the print service alive across the waits below.
        const std::shared_ptr<PrintService> printer = container()->read(printServiceProvider);
        const QString clinicName = co_await printedClinicName(*container());
        const QByteArray pdf = ReportsPdfService::build(clinicName, summary, clock().now());
        co_await printer->print(ReportsPdfService::documentName(), pdf);
    } catch (...) {
        // exportPdf drops the task, so an exception leaving this coroutine would reach nobody; the
        // log is where it can be seen.
        qCWarning(lcReportsScreen) << "Exporting the reports failed:"
                                   << tovira::failureText(std::current_exception());
    }
}

} // namespace tovira
