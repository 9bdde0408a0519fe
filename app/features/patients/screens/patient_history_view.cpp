/*
 * Follows three lists of one patient and merges them into a single timeline. Each change lands in
 * its own slot and triggers a rebuild, which renews the failure texts at once but the timeline
 * only when no list is loading.
 */
#include "features/patients/screens/patient_history_view.h"

#include "features/billing/providers/invoice_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/visits/providers/visit_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

template<class T>
QList<T> loaded(const AsyncValue<QList<T>> &value)
{
    // A value that carries an error counts as empty, even if it still holds older data.
    return value.hasValue() && !value.hasError() ? value.value() : QList<T>();
}

} // namespace

PatientHistoryView::PatientHistoryView(QObject *parent)
    : PatientPageView(parent)
{
}

QString PatientHistoryView::title() const
{
    return u"History — "_s + (shownPatient() ? shownPatient()->fields().fullName : QString());
}

bool PatientHistoryView::loading() const
{
    return _visits.isLoading() || _invoices.isLoading() || _reports.isLoading();
}

void PatientHistoryView::bind(ProviderContainer &container, const Patient &patient)
{
    // Dropping the old subscriptions first stops the previous patient's lists from writing into
    // the slots.
    _subscriptions.clear();
    const QString id = patient->id;
    // The callback keeps a reference to the slot, so slots must be members that outlive the
    // subscriptions.
    const auto follow = [this, &container](auto provider, auto &slot) {
        _subscriptions.push_back(container.listen(
            provider,
            [this, &slot](const auto &value) {
                slot = value;
                _rebuild();
            },
            true));
    };
    follow(patientVisitsProvider(id), _visits);
    follow(patientInvoicesProvider(id), _invoices);
    follow(patientLabReportsProvider(id), _reports);
}

void PatientHistoryView::_rebuild()
{
    QStringList failures;
    if (_visits.hasError())
        failures.append(u"Failed to load visits: "_s + _visits.errorText());
    if (_invoices.hasError())
        failures.append(u"Failed to load invoices: "_s + _invoices.errorText());
    if (_reports.hasError())
        failures.append(u"Failed to load lab reports: "_s + _reports.errorText());
    _failures = failures;
    // Until all three have settled, the earlier entries stay in place. A failed list no longer
    // counts as loading, so if visits fail, invoices and reports are still merged with an empty
    // visit list.
    if (!loading())
        _timeline.setEntries(
            PatientTimelineModel::merge(loaded(_visits), loaded(_invoices), loaded(_reports)));
    Q_EMIT timelineChanged();
}

} // namespace tovira
