#pragma once

#include "features/patients/screens/patient_page_view.h"
#include "features/patients/screens/patient_timeline_model.h"

#include <QStringList>

#include <vector>

namespace tovira {

/// The history page of one patient: its live visits, invoices and lab reports merged into one
/// timeline, rebuilt whenever one of them changes.
class PatientHistoryView : public tovira::PatientPageView
{
    Q_OBJECT
    QML_ELEMENT
    /// "History — <full name>".
    Q_PROPERTY(QString title READ title NOTIFY patientChanged)
    Q_PROPERTY(tovira::PatientTimelineModel *timeline READ timeline CONSTANT)
    /// Whether any of the three lists is still loading.
    Q_PROPERTY(bool loading READ loading NOTIFY timelineChanged)
    /// One "Failed to load <list>: <failure>" per list that failed; the others still show.
    Q_PROPERTY(QStringList failures READ failures NOTIFY timelineChanged)

public:
    explicit PatientHistoryView(QObject *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] PatientTimelineModel *timeline() { return &_timeline; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QStringList failures() const { return _failures; }

Q_SIGNALS:
    void timelineChanged();

protected:
    void bind(ProviderContainer &container, const Patient &patient) override;

private:
    void _rebuild();

    AsyncValue<QList<Visit>> _visits = AsyncValue<QList<Visit>>::loading();
    AsyncValue<QList<Invoice>> _invoices = AsyncValue<QList<Invoice>>::loading();
    AsyncValue<QList<LabReport>> _reports = AsyncValue<QList<LabReport>>::loading();
    PatientTimelineModel _timeline;
    QStringList _failures;
    // Last: released first, so that no callback outlives the values it writes.
    std::vector<ProviderSubscription> _subscriptions;
};

} // namespace tovira
