#pragma once

#include "features/appointments/providers/appointment_list_model.h"
#include "models/appointment.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

/// Check-in is for admins, receptionists, and anyone while no profile is signed in.
[[nodiscard]] bool canCheckIn(const QVariantMap &profile);

/// The appointments page: the clinic's live list as cards, check-in and cancellation.
class AppointmentsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    /// The session holder's profile map; its role decides the check-in buttons.
    Q_PROPERTY(QVariantMap profile READ profile WRITE setProfile NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    /// "Failed to load appointments: " and the failure's text; empty otherwise.
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    /// The cards: the live list with each card's subtitle and buttons as roles.
    Q_PROPERTY(tovira::AppointmentListModel *appointments READ appointments CONSTANT)

public:
    explicit AppointmentsView(QObject *parent = nullptr);
    ~AppointmentsView() override;

    [[nodiscard]] QVariantMap profile() const { return _profile; }
    void setProfile(const QVariantMap &profile);
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] QString failure() const { return _failure; }
    [[nodiscard]] AppointmentListModel *appointments() const { return _list; }
    /// The appointment of a card, for the edit dialog.
    [[nodiscard]] std::optional<Appointment> appointment(const QString &id) const;

    Q_INVOKABLE void refresh();
    /// Back, or to the dashboard when there is nothing to go back to.
    Q_INVOKABLE void back();
    Q_INVOKABLE void checkIn(const QString &id);
    /// Asks "Cancel appointment?" and cancels only on "Yes, Cancel".
    Q_INVOKABLE void confirmCancel(const QString &id);

Q_SIGNALS:
    void changed();

private:
    void bindContainer(ProviderContainer *container) override;
    QCoro::Task<void> _checkIn(Appointment appointment);
    QCoro::Task<void> _confirmCancel(Appointment appointment);

    QVariantMap _profile;
    bool _loading = true;
    QString _failure;
    AppointmentListModel *_list;
};

} // namespace tovira
