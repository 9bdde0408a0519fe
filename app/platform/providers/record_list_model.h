#pragma once

#include "core/utils/date_time.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_status.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>
#include <type_traits>

namespace tovira {

/// What every live list shows besides its rows: whether it is still loading and the text of
/// its failure. Screens bind to a subclass; the rows come from a provider (bindListModel).
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their screens' C++ side.")

public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] bool loading() const { return _status.loading(); }
    [[nodiscard]] QString errorMessage() const { return _status.errorMessage(); }
    [[nodiscard]] int count() const { return rowCount(); }

    /// Keeps the provider's subscription for as long as the model lives.
    void keep(ProviderSubscription subscription) { _status.keep(std::move(subscription)); }

Q_SIGNALS:
    void statusChanged();
    void countChanged();
    /// A delivery changed the rows (inserted, removed, moved or replaced ones); emitted once
    /// it is complete, so totals over all rows are read in a settled state.
    void rowsDelivered();

protected:
    /// Takes the loading state and failure of a provider's value.
    template<class T>
    void followStatus(const AsyncValue<T> &value)
    {
        if (_status.follow(value))
            Q_EMIT statusChanged();
    }

private:
    ProviderStatus _status;
};

/// What matches a delivered row to the row shown: the record's id. Rows without an id of
/// their own give an overload next to their type.
template<class Record>
[[nodiscard]] QString listKeyOf(const Record &record)
{
    return record.id();
}

/// A record's value as QML reads it: an absent text is the empty text, any other absent value
/// undefined, a date-time a QDateTime.
template<class T>
[[nodiscard]] QVariant qmlValue(const T &value)
{
    return QVariant::fromValue(value);
}
[[nodiscard]] inline QVariant qmlValue(const DateTime &value)
{
    return value.toQDateTime();
}
[[nodiscard]] inline QVariant qmlValue(const std::optional<QString> &text)
{
    return text.value_or(QString());
}
template<class T>
[[nodiscard]] QVariant qmlValue(const std::optional<T> &value)
{
    return value ? qmlValue(*value) : QVariant();
}

/// One role of a list of records: its number, the name QML reads it by, and its value for a
/// record. The value is read by `reader` from the record (an accessor, a function of the record)
/// or, for a member of the record's Fields, from its fields.
template<class Record>
struct ListRole
{
    template<class Reader>
    ListRole(int role, QByteArray name, Reader reader)
        : role(role)
        , name(std::move(name))
        , value([reader](const Record &record) {
            if constexpr (std::is_invocable_v<const Reader &, const Record &>)
                return qmlValue(std::invoke(reader, record));
            else
                return qmlValue(std::invoke(reader, record.fields()));
        })
    {
    }

    int role;
    QByteArray name;
    std::function<QVariant(const Record &)> value;
};

/// A list model's roles; Qt::DisplayRole answers as `displayRole`.
template<class Record>
struct ListRoles
{
    int displayRole;
    QList<ListRole<Record>> roles;
};

/// A list model over records of one kind; subclasses give the roles (roles(), or data() and
/// roleNames() of their own).
template<class Record>
class RecordListModelOf : public RecordListModel
{
public:
    using RecordListModel::RecordListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_records.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        const Record *record = recordAt(index);
        if (!record)
            return {};
        const ListRoles<Record> &table = roles();
        const int wanted = role == Qt::DisplayRole ? table.displayRole : role;
        for (const ListRole<Record> &entry : table.roles) {
            if (entry.role == wanted)
                return entry.value(*record);
        }
        return {};
    }
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (const ListRole<Record> &entry : roles().roles)
            names.insert(entry.role, entry.name);
        return names;
    }
    [[nodiscard]] const QList<Record> &records() const { return _records; }
    /// The record shown at `row`, or null for a row out of range (a stale one from QML).
    [[nodiscard]] const Record *recordAtRow(int row) const
    {
        return row >= 0 && row < _records.size() ? &_records.at(row) : nullptr;
    }

    /// A provider's value: a loading or failed value keeps the rows shown so far.
    void setValue(const AsyncValue<QList<Record>> &value)
    {
        if (value.hasValue())
            setRows(value.value());
        followStatus(value);
    }

    /// Takes the delivered rows in their order: rows are matched by id, so a delivery removes,
    /// inserts, moves and updates rows in place instead of resetting the whole list (views keep
    /// their delegates and scroll position).
    void setRows(const QList<Record> &next)
    {
        const qsizetype before = _records.size();
        if (!applyByKey(next)) {
            beginResetModel();
            _records = next;
            endResetModel();
        }
        if (before != _records.size())
            Q_EMIT countChanged();
        if (before != 0 || !_records.isEmpty())
            Q_EMIT rowsDelivered();
    }

protected:
    /// The roles data() and roleNames() answer by; none for a model that answers by its own.
    [[nodiscard]] virtual const ListRoles<Record> &roles() const
    {
        static const ListRoles<Record> none { -1, {} };
        return none;
    }
    [[nodiscard]] const Record *recordAt(const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return nullptr;
        return &_records.at(index.row());
    }

private:
    [[nodiscard]] static QString keyOf(const Record &record) { return listKeyOf(record); }

    void rowsReplaced(qsizetype first, qsizetype last)
    {
        if (first <= last)
            Q_EMIT dataChanged(index(int(first)), index(int(last)));
    }

    /// False when the rows cannot be matched (an id twice in the delivery): then a reset.
    bool applyByKey(const QList<Record> &next)
    {
        QSet<QString> nextKeys;
        nextKeys.reserve(next.size());
        for (const Record &record : next) {
            if (Q_UNLIKELY(nextKeys.contains(keyOf(record))))
                return false;
            nextKeys.insert(keyOf(record));
        }
        QSet<QString> kept;
        for (qsizetype i = _records.size() - 1; i >= 0; --i) {
            if (nextKeys.contains(keyOf(_records.at(i)))) {
                kept.insert(keyOf(_records.at(i)));
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !nextKeys.contains(keyOf(_records.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(i));
            _records.remove(first, i - first + 1);
            endRemoveRows();
            i = first;
        }
        // Every row left is in the delivery; walk it, bringing each row to its place. Rows before
        // i are settled, so the replaced ones are announced in runs.
        qsizetype replacedFrom = 0;
        for (qsizetype i = 0; i < next.size(); ++i) {
            const QString key = keyOf(next.at(i));
            if (!kept.contains(key)) {
                qsizetype last = i;
                while (last + 1 < next.size() && !kept.contains(keyOf(next.at(last + 1))))
                    ++last;
                rowsReplaced(replacedFrom, i - 1);
                beginInsertRows({}, int(i), int(last));
                _records.insert(i, last - i + 1, Record());
                std::copy(next.cbegin() + i, next.cbegin() + last + 1, _records.begin() + i);
                endInsertRows();
                i = last;
                replacedFrom = last + 1;
                continue;
            }
            if (keyOf(_records.at(i)) != key) {
                qsizetype from = i + 1;
                while (keyOf(_records.at(from)) != key)
                    ++from;
                beginMoveRows({}, int(from), int(from), {}, int(i));
                _records.move(from, i);
                endMoveRows();
            }
            _records[i] = next.at(i);
        }
        rowsReplaced(replacedFrom, next.size() - 1);
        return true;
    }

    QList<Record> _records;
};

/// Feeds a list model from a live-list provider for as long as the model lives.
template<class Model, class P>
void bindListModel(ProviderContainer &container, const P &provider, Model *model)
{
    QPointer<Model> guarded(model);
    model->keep(container.listen(
        provider,
        [guarded](const auto &value) {
            if (guarded)
                guarded->setValue(value);
        },
        true));
}

} // namespace tovira
