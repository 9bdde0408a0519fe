#pragma once

#include "core/utils/date_time.h"
#include "features/dashboard/screens/dashboard_section.h"
#include "models/appointment.h"
#include "models/medicine.h"
#include "models/patient.h"
#include "models/user_profile.h"

#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// Appointments scheduled on the local calendar day of `now`, of any status, earliest first.
[[nodiscard]] QList<Appointment> appointmentsOfDay(const QList<Appointment> &all, const DateTime &now);
/// "good" above the threshold or without one, "low_stock" at or below it.
[[nodiscard]] QString stockStatus(const Medicine &medicine);
/// Empty cells before the 1st in a Sunday-first week: Sunday 0 … Saturday 6.
[[nodiscard]] int calendarLeadingBlanks(QDate anyDayOfMonth);
/// The wide quick actions: appointments, registration, billing, medicines, reports, as the role allows.
[[nodiscard]] QVariantList wideQuickActions(std::optional<UserRole> role);

/// A read-only panel's figure: loading, a failure message, or its content.
class PanelState
{
    Q_GADGET
    QML_VALUE_TYPE(panelState)
    Q_PROPERTY(bool loading MEMBER loading)
    Q_PROPERTY(QString failure MEMBER failure)
    Q_PROPERTY(QVariantList rows MEMBER rows)

public:
    bool loading = true;
    /// The panel's one-line message when its provider failed; empty otherwise.
    QString failure;
    QVariantList rows;

    friend bool operator==(const PanelState &, const PanelState &) = default;
};

/// The dashboard's lower part: the appointment trend, the visit-type breakdown, today's
/// appointments, the two newest patients, the tracked medicines, the quick actions and the
/// month calendar. Read-only; it follows the providers of the container it is given.
/// The profile's role decides the quick actions.
class DashboardPanelsView : public tovira::DashboardSection
{
    Q_OBJECT
    QML_ELEMENT
    /// Rows: maps of count; `trendMax` is the largest count plus 1.
    Q_PROPERTY(tovira::PanelState trend READ trend NOTIFY changed)
    Q_PROPERTY(int trendMax READ trendMax NOTIFY changed)
    /// Rows: maps of type, count and color, in the order the types were first met.
    Q_PROPERTY(tovira::PanelState donut READ donut NOTIFY changed)
    /// Rows: maps of time ("h:mm a"), patientName and status.
    Q_PROPERTY(tovira::PanelState today READ today NOTIFY changed)
    /// Rows: maps of initial, fullName, ageText and patient (the record for navigation).
    Q_PROPERTY(tovira::PanelState recent READ recent NOTIFY changed)
    /// Rows: maps of name, stockText and status.
    Q_PROPERTY(tovira::PanelState stock READ stock NOTIFY changed)
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY changed)
    /// Every entry the role may open, for the narrow grid.
    Q_PROPERTY(QVariantList quickGrid READ quickGrid NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY changed)
    Q_PROPERTY(int daysInMonth READ daysInMonth NOTIFY changed)
    Q_PROPERTY(int todayDay READ todayDay NOTIFY changed)

public:
    explicit DashboardPanelsView(QObject *parent = nullptr);
    ~DashboardPanelsView() override;

    [[nodiscard]] PanelState trend() const { return _trend; }
    [[nodiscard]] int trendMax() const { return _trendMax; }
    [[nodiscard]] PanelState donut() const { return _donut; }
    [[nodiscard]] PanelState today() const;
    [[nodiscard]] PanelState recent() const { return _recent; }
    [[nodiscard]] PanelState stock() const { return _stock; }
    [[nodiscard]] QVariantList quickActions() const { return wideQuickActions(role()); }
    [[nodiscard]] QVariantList quickGrid() const;
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] int leadingBlanks() const;
    [[nodiscard]] int daysInMonth() const;
    [[nodiscard]] int todayDay() const;

private:
    void follow(ProviderContainer &container) override;

    PanelState _trend;
    int _trendMax = 1;
    PanelState _donut;
    bool _todayLoading = true;
    QString _todayFailure;
    QList<Appointment> _appointments;
    PanelState _recent;
    PanelState _stock;
};

} // namespace tovira
