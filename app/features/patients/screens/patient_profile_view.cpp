/*
 * Feeds a patient's header texts, list section states and combined cards to the profile page, and
 * opens the pages that lead on from it. The base class calls bind once a container and a patient
 * are both there, and that ties the two list models to the patient's id. Status and count changes
 * of either list meet in listsChanged, which refreshes the section properties and also decides
 * which card parts are shown. The header texts are computed from shownPatient() on every read, so
 * patientChanged is enough to renew them.
 */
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

// At most one of the three states is set, and a failure wins over the other two. Loading with 0
// rows and no error gives busy, while loading with 5 rows sets nothing, so a reload leaves the
// rows up without a spinner.
ListSection sectionOf(const RecordListModel &list, const QString &what)
{
    const bool failed = !list.errorMessage().isEmpty();
    ListSection section;
    section.busy = list.loading() && list.count() == 0 && !failed;
    section.failure = failed ? u"Failed to load "_s + what + u": "_s + list.errorMessage() : QString();
    section.empty = !list.loading() && !failed && list.count() == 0;
    return section;
}

} // namespace

PatientProfileView::PatientProfileView(QObject *parent)
    : PatientPageView(parent)
{
    // The casts give the braced list one element type, since the two models are of different
    // classes.
    for (const RecordListModel *list :
        { static_cast<RecordListModel *>(&_visits), static_cast<RecordListModel *>(&_labReports) }) {
        connect(list, &RecordListModel::statusChanged, this, &PatientProfileView::listsChanged);
        connect(list, &RecordListModel::countChanged, this, &PatientProfileView::listsChanged);
    }
    // A failed list shows its failure in place of the rows it had.
    connect(this, &PatientProfileView::listsChanged, this, [this] {
        _cards.setLabReportsShown(labReportsSection().failure.isEmpty());
        _cards.setVisitsShown(visitsSection().failure.isEmpty());
    });
}

ListSection PatientProfileView::labReportsSection() const
{
    return sectionOf(_labReports, u"lab reports"_s);
}

ListSection PatientProfileView::visitsSection() const
{
    return sectionOf(_visits, u"visits"_s);
}

void PatientProfileView::bind(ProviderContainer &container, const Patient &patient)
{
    // Only the id goes into the bindings. A newer stored record of the same patient therefore
    // needs no new binding, and _showStored can swap it in without touching the lists.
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

// The order is fixed: age, gender, blood group, CNIC. Age is tested for being set, not for its
// value, so 0 still gives "0 yrs", while the texts must also be non-empty.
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
    // The row counts within _labReports, not within the combined cards. The list is live and may
    // have shrunk since the tile was drawn, hence the range check.
    const auto &reports = _labReports.records();
    if (row < 0 || row >= reports.size())
        return;
    _labFileOpening.open(providers(), reports.at(row), row);
}

void PatientProfileView::printPrescription(const QVariant &prescription)
{
    if (!shownPatient() || !prescription.canConvert<Prescription>())
        return;
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped. The page is passed as a QPointer, so the coroutine can tell when it has been
    // closed.
    auto printing
        = printSavedPrescription(providers(), this, *shownPatient(), prescription.value<Prescription>());
    Q_UNUSED(printing)
}

// Suffix "/edit" for id "p7" opens "/patients/p7/edit". The record shown now goes along, so the
// next page starts from the same data, and without a patient nothing opens.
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
