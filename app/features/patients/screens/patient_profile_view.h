#pragma once

#include "features/lab_reports/providers/lab_report_list_model.h"
#include "features/lab_reports/screens/lab_reports_view.h"
#include "features/patients/providers/patient_list_models.h"
#include "features/patients/screens/patient_page_view.h"
#include "features/patients/screens/profile_card_rows.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// What a list section shows besides its rows: a spinner while nothing is known yet, a failure
/// ("Failed to load <list>: <failure>") in place of the rows, or the empty message once it has
/// loaded none.
class ListSection
{
    Q_GADGET
    QML_VALUE_TYPE(listSection)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QString failure MEMBER failure)
    Q_PROPERTY(bool empty MEMBER empty)

public:
    bool busy = false;
    QString failure;
    bool empty = false;

    friend bool operator==(const ListSection &, const ListSection &) = default;
};

/// The profile page of one patient: the header from the stored record (the one the route handed
/// over until it is read, then every change saved or pulled since), the patient's live lab
/// reports and visits, and the ways on.
class PatientProfileView : public tovira::PatientPageView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fullName READ fullName NOTIFY patientChanged)
    /// The circle's letter: the name's first character in upper case, "?" for no name.
    Q_PROPERTY(QString initial READ initial NOTIFY patientChanged)
    /// The patient number, " • " and the mobile number.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY patientChanged)
    /// "<age> yrs", the gender, the blood group and "CNIC: <cnic>", each only when present.
    Q_PROPERTY(QStringList chips READ chips NOTIFY patientChanged)
    /// "Allergies: <allergies>", or empty when there are none.
    Q_PROPERTY(QString allergiesText READ allergiesText NOTIFY patientChanged)
    Q_PROPERTY(tovira::VisitListModel *visits READ visits CONSTANT)
    Q_PROPERTY(tovira::LabReportListModel *labReports READ labReports CONSTANT)
    Q_PROPERTY(tovira::LabFileOpening *labFileOpening READ labFileOpening CONSTANT)
    /// The lab report tiles, the timeline's heading and the visit cards as one list.
    Q_PROPERTY(tovira::ProfileCardRows *cards READ cards CONSTANT)
    Q_PROPERTY(tovira::ListSection labReportsSection READ labReportsSection NOTIFY listsChanged)
    Q_PROPERTY(tovira::ListSection visitsSection READ visitsSection NOTIFY listsChanged)

public:
    explicit PatientProfileView(QObject *parent = nullptr);

    [[nodiscard]] QString fullName() const;
    [[nodiscard]] QString initial() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QStringList chips() const;
    [[nodiscard]] QString allergiesText() const;
    [[nodiscard]] VisitListModel *visits() { return &_visits; }
    [[nodiscard]] LabReportListModel *labReports() { return &_labReports; }
    [[nodiscard]] LabFileOpening *labFileOpening() { return &_labFileOpening; }
    [[nodiscard]] ProfileCardRows *cards() { return &_cards; }
    [[nodiscard]] ListSection labReportsSection() const;
    [[nodiscard]] ListSection visitsSection() const;

    Q_INVOKABLE void openLabFile(int row);
    /// Prints a visit's prescription (a Prescription) after asking for the paper form.
    Q_INVOKABLE void printPrescription(const QVariant &prescription);
    Q_INVOKABLE void openEdit() const;
    Q_INVOKABLE void openNewVisit() const;
    Q_INVOKABLE void openHistory() const;
    /// The back arrow: back, or the patient search.
    Q_INVOKABLE void back() const;

Q_SIGNALS:
    /// Either list's loading, failure or count changed.
    void listsChanged();

protected:
    void bind(ProviderContainer &container, const Patient &patient) override;

private:
    void _open(const QString &suffix) const;

    VisitListModel _visits;
    LabReportListModel _labReports;
    LabFileOpening _labFileOpening;
    ProfileCardRows _cards { &_labReports, &_visits };
};

} // namespace tovira
