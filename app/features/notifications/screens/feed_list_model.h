#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// One entry of a feed; the icon is violet when no colour is given.
struct FeedItem
{
    QString icon;
    QString title;
    QString subtitle;
    std::optional<QString> status;
    std::optional<QColor> color;

    friend bool operator==(const FeedItem &, const FeedItem &) = default;
};

/// One feed of the notifications page as a list: each new set of items changes only the rows
/// that differ, so the cards that stay keep their place.
class FeedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the notifications screen.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { IconRole = Qt::UserRole, TitleRole, SubtitleRole, StatusRole, IconColorRole };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(_items.size()); }
    [[nodiscard]] const QList<FeedItem> &items() const { return _items; }

    /// The rows shared at both ends stay; the rows between are changed in place, and what is
    /// left over is inserted or removed.
    void setItems(const QList<FeedItem> &items);

Q_SIGNALS:
    void countChanged();

private:
    QList<FeedItem> _items;
};

} // namespace tovira
