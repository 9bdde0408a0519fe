#pragma once

#include "features/notifications/screens/feed_list_model.h"
#include "models/appointment.h"
#include "models/medicine.h"
#include "models/sync_error.h"
#include "platform/providers/container_bound.h"
#include "services/local_db/query_records.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// What the notifications are computed from; a value still loading or failed is empty.
struct NotificationInputs
{
    QList<Appointment> appointments;
    QList<FollowUpWithPatient> followUps;
    QList<Medicine> lowStock;
    qsizetype failedItems = 0;
    qint64 pending = 0;
};

struct NotificationFeeds
{
    QList<FeedItem> today;
    QList<FeedItem> upcoming;
    QList<FeedItem> alerts;
};

/// Sorts what needs attention into Today, Upcoming (the next six days) and Alerts.
[[nodiscard]] NotificationFeeds notificationFeeds(const NotificationInputs &inputs, const DateTime &now);

/// The notifications page's three feeds, computed anew at each change of the five live values.
class NotificationsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::FeedListModel *today READ today CONSTANT)
    Q_PROPERTY(tovira::FeedListModel *upcoming READ upcoming CONSTANT)
    Q_PROPERTY(tovira::FeedListModel *alerts READ alerts CONSTANT)

public:
    explicit NotificationsView(QObject *parent = nullptr);
    ~NotificationsView() override;

    [[nodiscard]] FeedListModel *today() const { return _today; }
    [[nodiscard]] FeedListModel *upcoming() const { return _upcoming; }
    [[nodiscard]] FeedListModel *alerts() const { return _alerts; }
    /// Back, or to the dashboard when there is nothing to go back to.
    Q_INVOKABLE void back();

private:
    void bindContainer(ProviderContainer *container) override;
    /// The three feeds computed anew from the inputs; only their changed rows move.
    void _refresh();

    NotificationInputs _inputs;
    FeedListModel *_today;
    FeedListModel *_upcoming;
    FeedListModel *_alerts;
};

} // namespace tovira
