#pragma once

#include "models/appointment.h"
#include "models/medicine.h"
#include "models/sync_error.h"
#include "platform/providers/provider_container.h"
#include "services/local_db/query_records.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// One entry of a feed; the icon is violet when no colour is given.
struct FeedItem
{
    QString icon;
    QString title;
    QString subtitle;
    std::optional<QString> status;
    std::optional<QColor> color;
};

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
class NotificationsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *container READ container WRITE setContainer NOTIFY containerChanged)
    /// Items: maps of icon, title, subtitle, status (empty for none) and color.
    Q_PROPERTY(QVariantList today READ today NOTIFY changed)
    Q_PROPERTY(QVariantList upcoming READ upcoming NOTIFY changed)
    Q_PROPERTY(QVariantList alerts READ alerts NOTIFY changed)

public:
    explicit NotificationsView(QObject *parent = nullptr);
    ~NotificationsView() override;

    [[nodiscard]] QObject *container() const { return _container; }
    void setContainer(QObject *container);
    [[nodiscard]] QVariantList today() const;
    [[nodiscard]] QVariantList upcoming() const;
    [[nodiscard]] QVariantList alerts() const;
    /// Back, or to the dashboard when there is nothing to go back to.
    Q_INVOKABLE void back();

Q_SIGNALS:
    void containerChanged();
    void changed();

private:
    QPointer<ProviderContainer> _container;
    std::vector<ProviderSubscription> _subscriptions;
    NotificationInputs _inputs;
};

} // namespace tovira
