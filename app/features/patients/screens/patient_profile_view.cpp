#include "features/patients/screens/patient_profile_view.h"

#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/lab_reports/screens/lab_reports_view.h"
#include "features/patients/providers/patient_providers.h"
#include "features/patients/screens/patient_screen_navigation.h"
#include "features/patients/screens/patient_search_view.h"
#include "features/patients/screens/prescription_printing.h"
#include "features/visits/providers/visit_providers.h"
#include "platform/providers/page_navigator_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The three states a list section shows besides its rows: a spinner while nothing is known, a
// failure in place of the rows, or the empty message.
bool busyOf(const RecordListModel &list)
{
    return list.loading() && list.count() == 0 && list.errorMessage().isEmpty();
}

QString failureOf(const RecordListModel &list, const QString &what)
{
    return list.errorMessage().isEmpty() ? QString()
                                         : u"Failed to load "_s + what + u": "_s + list.errorMessage();
}

bool emptyOf(const RecordListModel &list)
{
    return !list.loading() && list.errorMessage().isEmpty() && list.count() == 0;
}

} // namespace

PatientProfileView::PatientProfileView(QObject *parent)
    : PatientPageView(parent)
{
    for (const RecordListModel *list :
        { static_cast<RecordListModel *>(&_visits), static_cast<RecordListModel *>(&_labReports) }) {
        connect(list, &RecordListModel::statusChanged, this, &PatientProfileView::listsChanged);
        connect(list, &RecordListModel::countChanged, this, &PatientProfileView::listsChanged);
    }
    // A failed list shows its failure in place of the rows it had.
    connect(this, &PatientProfileView::listsChanged, this, [this] {
        _cards.setLabReportsShown(labReportsFailure().isEmpty());
        _cards.setVisitsShown(visitsFailure().isEmpty());
    });
}

bool PatientProfileView::labReportsBusy() const
{
    return busyOf(_labReports);
}

QString PatientProfileView::labReportsFailure() const
{
    return failureOf(_labReports, u"lab reports"_s);
}

bool PatientProfileView::labReportsEmpty() const
{
    return emptyOf(_labReports);
}

bool PatientProfileView::visitsBusy() const
{
    return busyOf(_visits);
}

QString PatientProfileView::visitsFailure() const
{
    return failureOf(_visits, u"visits"_s);
}

bool PatientProfileView::visitsEmpty() const
{
    return emptyOf(_visits);
}

void PatientProfileView::bind(ProviderContainer &container, const Patient &patient)
{
    bindListModel(container, patientVisitsProvider(patient->id), &_visits);
    bindListModel(container, patientLabReportsProvider(patient->id), &_labReports);
}

QString PatientProfileView::fullName() const
{
    return shownPatient() ? shownPatient()->fields().fullName : QString();
}

QString PatientProfileView::initial() const
{
    return PatientListModel::initialOf(fullName());
}

QString PatientProfileView::subtitle() const
{
    return shownPatient()
        ? shownPatient()->fields().patientNumber + u" • "_s + shownPatient()->fields().mobile
        : QString();
}

QStringList PatientProfileView::chips() const
{
    QStringList texts;
    const std::optional<Patient> &shown = shownPatient();
    if (!shown)
        return texts;
    if (shown->fields().age)
        texts.append(QString::number(*shown->fields().age) + u" yrs"_s);
    if (present(shown->fields().gender))
        texts.append(*shown->fields().gender);
    if (present(shown->fields().bloodGroup))
        texts.append(*shown->fields().bloodGroup);
    if (present(shown->fields().cnic))
        texts.append(u"CNIC: "_s + *shown->fields().cnic);
    return texts;
}

QString PatientProfileView::allergiesText() const
{
    const std::optional<Patient> &shown = shownPatient();
    return shown && present(shown->fields().allergies) ? u"Allergies: "_s + *shown->fields().allergies
                                                       : QString();
}

void PatientProfileView::openLabFile(int row)
{
    const auto &reports = _labReports.records();
    if (row < 0 || row >= reports.size())
        return;
    _labFileOpening.open(providers(), reports.at(row), row);
}

void PatientProfileView::printPrescription(const QVariant &prescription)
{
    if (!shownPatient() || !prescription.canConvert<Prescription>())
        return;
    auto printing
        = printSavedPrescription(providers(), this, *shownPatient(), prescription.value<Prescription>());
    Q_UNUSED(printing)
}

void PatientProfileView::_open(const QString &suffix) const
{
    if (shownPatient())
        PatientScreenNavigation::open(service(pageNavigatorProvider),
            u"/patients/"_s + shownPatient()->fields().id + suffix, patient());
}

void PatientProfileView::openEdit() const
{
    _open(u"/edit"_s);
}

void PatientProfileView::openNewVisit() const
{
    _open(u"/new-visit"_s);
}

void PatientProfileView::openHistory() const
{
    _open(u"/history"_s);
}

void PatientProfileView::back() const
{
    service(pageNavigatorProvider).backOr(u"/patients/search"_s);
}

} // namespace tovira
