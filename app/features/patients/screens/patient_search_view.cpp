/*
 * Turns typing into a delayed patient search and opens pages from its results. Typed text shows in
 * _text at once, waits in _pending while the single-shot timer runs, and is then written to the
 * query provider. The results model is bound to the search pages provider, so matches arrive
 * through that binding and not as a return value.
 */
#include "features/patients/screens/patient_search_view.h"

#include "features/patients/providers/patient_providers.h"
#include "features/patients/screens/patient_screen_navigation.h"
#include "platform/providers/page_navigator_provider.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PatientSearchView::PatientSearchView(QObject *parent)
    : ContainerBound(parent)
{
    _debounce.setSingleShot(true);
    _debounce.setInterval(debounceMs);
    connect(&_debounce, &QTimer::timeout, this, [this] { _search(_pending); });
}

void PatientSearchView::bindContainer(ProviderContainer *container)
{
    // A wait begun under the previous container must not write its text into the new one's query.
    _debounce.stop();
    if (container)
        bindListModel(*container, patientSearchPagesProvider, &_results);
    else
        _results.keep({});
}

void PatientSearchView::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    _pending = text;
    // Starting a running timer restarts it. With a 400 ms pause, changes at 0, 200 and 350 ms lead
    // to one search, at 750 ms.
    _debounce.start();
    Q_EMIT textChanged();
}

void PatientSearchView::setTypingPause(int milliseconds)
{
    milliseconds = std::max(milliseconds, 0);
    if (milliseconds == _debounce.interval())
        return;
    _debounce.setInterval(milliseconds);
    Q_EMIT typingPauseChanged();
}

QString PatientSearchView::emptyMessage() const
{
    return offersRegistration() ? u"No patients registered yet."_s : u"No patients found."_s;
}

void PatientSearchView::clear()
{
    // Stopping the timer first keeps the wait under way from causing a second search after this
    // immediate one.
    _debounce.stop();
    _text.clear();
    _pending.clear();
    _search(QString());
    Q_EMIT textChanged();
}

void PatientSearchView::_search(const QString &text)
{
    // The search list watches the query, so the query lives while this page does.
    if (container() && container()->exists(patientSearchQueryProvider))
        container()->read(patientSearchQueryProvider)->setState(text);
}

void PatientSearchView::openPatient(int row) const
{
    // Results can change between drawing and tapping a row, so the row is checked against the
    // records held now.
    if (row < 0 || row >= _results.records().size())
        return;
    const Patient &patient = _results.records().at(row);
    PatientScreenNavigation::open(
        service(pageNavigatorProvider), u"/patients/"_s + patient->id, QVariant::fromValue(patient));
}

void PatientSearchView::openRegistration() const
{
    PatientScreenNavigation::open(service(pageNavigatorProvider), u"/patients/register"_s);
}

void PatientSearchView::back() const
{
    service(pageNavigatorProvider).backOr(u"/dashboard"_s);
}

} // namespace tovira
