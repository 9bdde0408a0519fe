/*
 * Serves a feed's entries to QML by row and role. setItems is the only writer here: it compares
 * the new entries with the old from both ends and announces just the rows between. A change of
 * count is announced last, once the rows are in place.
 */
#include "features/notifications/screens/feed_list_model.h"

#include <algorithm>

namespace tovira {

int FeedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant FeedListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index out of range or of another model, so at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FeedItem &item = _items.at(index.row());
    switch (role) {
    case IconRole:
        return item.icon;
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case SubtitleRole:
        return item.subtitle;
    case StatusRole:
        return item.status.value_or(QString());
    case IconColorRole:
        return item.color.value_or(QColor(0xFF6C5CE7u));
    default:
        return {};
    }
}

QHash<int, QByteArray> FeedListModel::roleNames() const
{
    return { { IconRole, "icon" }, { TitleRole, "title" }, { SubtitleRole, "subtitle" },
        { StatusRole, "status" }, { IconColorRole, "iconColor" } };
}

void FeedListModel::setItems(const QList<FeedItem> &items)
{
    // With old A B C D and new A X D, head and tail are both 1, leaving B C against X: B becomes X
    // in place, then row 2 is removed.
    const int oldSize = int(_items.size());
    const int newSize = int(items.size());
    int head = 0;
    while (head < oldSize && head < newSize && _items.at(head) == items.at(head))
        ++head;
    // The tail stops short of the head's rows, so no row counts twice: from A to A A, head is 1,
    // tail 0, and one row is inserted.
    int tail = 0;
    while (tail < oldSize - head && tail < newSize - head
        && _items.at(oldSize - 1 - tail) == items.at(newSize - 1 - tail))
        ++tail;
    const int oldMiddle = oldSize - head - tail;
    const int newMiddle = newSize - head - tail;
    const int replaced = std::min(oldMiddle, newMiddle);

    for (int i = head; i < head + replaced; ++i)
        _items[i] = items.at(i);
    if (replaced > 0)
        Q_EMIT dataChanged(index(head), index(head + replaced - 1));
    if (oldMiddle > newMiddle) {
        // The range end is inclusive. Qt needs the begin call before the list changes and the end
        // call after.
        beginRemoveRows({}, head + replaced, head + oldMiddle - 1);
        _items.remove(head + replaced, oldMiddle - newMiddle);
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, head + replaced, head + newMiddle - 1);
        for (int i = head + replaced; i < head + newMiddle; ++i)
            _items.insert(i, items.at(i));
        endInsertRows();
    }
    if (oldSize != newSize)
        Q_EMIT countChanged();
}

} // namespace tovira
