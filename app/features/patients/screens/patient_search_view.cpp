#include "features/patients/screens/patient_search_view.h"

#include "features/patients/providers/patient_providers.h"
#include "features/patients/screens/patient_screen_navigation.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PatientSearchView::PatientSearchView(QObject *parent)
    : QObject(parent)
{
    _debounce.setSingleShot(true);
    _debounce.setInterval(debounceMs);
    connect(&_debounce, &QTimer::timeout, this, [this] { _search(_pending); });
}

void PatientSearchView::setContainer(QObject *container)
{
    auto *typed = qobject_cast<ProviderContainer *>(container);
    if (typed == _container)
        return;
    _debounce.stop();
    _container = typed;
    if (typed)
        bindListModel(*typed, patientSearchProvider, &_results);
    else
        _results.keep({});
    Q_EMIT containerChanged();
}

void PatientSearchView::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    _pending = text;
    _debounce.start();
    Q_EMIT textChanged();
}

QString PatientSearchView::emptyMessage() const
{
    return offersRegistration() ? u"No patients registered yet."_s : u"No patients found."_s;
}

void PatientSearchView::clear()
{
    _debounce.stop();
    _text.clear();
    _pending.clear();
    _search(QString());
    Q_EMIT textChanged();
}

void PatientSearchView::_search(const QString &text)
{
    // The search list watches the query, so the query lives while this page does.
    if (_container && _container->exists(patientSearchQueryProvider))
        _container->read(patientSearchQueryProvider)->setState(text);
}

void PatientSearchView::openPatient(int row) const
{
    if (row < 0 || row >= _results.records().size())
        return;
    const Patient &patient = _results.records().at(row);
    PatientScreenNavigation::open(u"/patients/"_s + patient.id(), QVariant::fromValue(patient));
}

void PatientSearchView::openRegistration()
{
    PatientScreenNavigation::open(u"/patients/register"_s);
}

void PatientSearchView::back()
{
    PatientScreenNavigation::backOr(u"/dashboard"_s);
}

} // namespace tovira
