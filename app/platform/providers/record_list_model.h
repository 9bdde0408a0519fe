#pragma once

#include "core/utils/date_time.h"
#include "platform/providers/list_edit_plan.h"
#include "platform/providers/provider_container.h"
#include "platform/providers/provider_status.h"
#include "platform/threads/thread_pool_task.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QFutureWatcher>
#include <QPointer>
#include <QScopeGuard>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <concepts>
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

/// What matches a delivered row to the row shown: the record's id (a row type of its own may
/// answer id() instead). Rows without an id of their own give an overload next to their type.
template<class Record>
[[nodiscard]] QString listKeyOf(const Record &record)
{
    if constexpr (requires { record.id(); })
        return record.id();
    else
        return record->id;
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

/// Whether two rows of one key show the same: they share their fields, or their fields compare
/// equal. Rows whose fields do not compare are always taken as changed.
template<class Record>
[[nodiscard]] bool sameListRow(const Record &a, const Record &b)
{
    if constexpr (requires {
                      {
                          a.fields() == b.fields()
                          } -> std::convertible_to<bool>;
                  })
        return &a.fields() == &b.fields() || a.fields() == b.fields();
    else
        return false;
}

/// A list model over records of one kind; subclasses give the roles (roles(), or data() and
/// roleNames() of their own).
template<class Record>
class RecordListModelOf : public RecordListModel
{
public:
    explicit RecordListModelOf(QObject *parent = nullptr)
        : RecordListModel(parent)
    {
        // The watcher is the model's own, so a comparison that ends after the model is gone
        // reaches nothing: no worker ever touches the model.
        connect(&_comparison, &QFutureWatcherBase::finished, this, [this] { compared(); });
    }

    /// Deliveries of up to this many rows (before and after together) are compared at once;
    /// longer ones on a worker thread, so that the interface never waits for the comparison.
    static constexpr qsizetype comparedInPlace = 2000;
    /// The most removals, moves and insertions one delivery announces: a view's cost per step
    /// grows with the steps before it in the same turn (about 15 ms for 2,000 steps, 150 ms for
    /// 14,000 here), so a delivery beyond it takes short stretches of kept rows out and back in
    /// with the changes around them.
    static constexpr qsizetype mostSteps = 1000;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        return int(_playing ? _playing->shown.count() : _records.size());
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
        return row >= 0 && row < rowCount() ? &shownAt(row) : nullptr;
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
    /// their delegates and scroll position). A delivery that comes while a longer one is still
    /// being compared waits for it; only the latest of those waiting is taken.
    void setRows(const QList<Record> &next)
    {
        if (_comparing) {
            _waiting = next;
            return;
        }
        if (_records.size() + next.size() <= comparedInPlace) {
            play(ListEditPlan::make(_records, next, &keyOf, &sameListRow<Record>, _mostSteps), next);
            return;
        }
        _comparing = true;
        _compared = next;
        _comparison.setFuture(startOnPool(QThreadPool::globalInstance(), [before = _records, next, most = _mostSteps] {
            return ListEditPlan::make(before, next, &keyOf, &sameListRow<Record>, most);
        }));
    }

protected:
    /// The roles data() and roleNames() answer by; none for a model that answers by its own.
    [[nodiscard]] virtual const ListRoles<Record> &roles() const
    {
        static const ListRoles<Record> none { -1, {} };
        return none;
    }
    /// Fewer steps per delivery than mostSteps (tests of the stretches taken out and back in).
    void setMostSteps(qsizetype steps) { _mostSteps = steps; }
    [[nodiscard]] const Record *recordAt(const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return nullptr;
        return &shownAt(index.row());
    }

private:
    /// A plan being played: views may read rows between its steps.
    struct Playing
    {
        const ListEditPlan &plan;
        const QList<Record> &next;
        ShownPlaces shown;
    };

    [[nodiscard]] static QString keyOf(const Record &record) { return listKeyOf(record); }

    void compared()
    {
        takenOver();
        const ListEditPlan plan = _comparison.future().takeResult();
        handedOver();
        _comparing = false;
        play(plan, std::exchange(_compared, {}));
        if (_waiting)
            setRows(*std::exchange(_waiting, std::nullopt));
    }

    [[nodiscard]] const Record &shownAt(qsizetype row) const
    {
        if (!_playing)
            return _records.at(row);
        const ListEditPlan::Place &place = _playing->plan.places[size_t(_playing->shown.placeAt(row))];
        const bool old
            = place.kind == ListEditPlan::Kind::Removed || place.kind == ListEditPlan::Kind::Origin;
        return old ? _records.at(place.oldRow) : _playing->next.at(place.newRow);
    }

    /// Removes, moves and inserts as the plan says, each run announced on its own, then takes
    /// the new rows and announces the changed ones.
    void play(const ListEditPlan &plan, const QList<Record> &next)
    {
        using Kind = ListEditPlan::Kind;
        const qsizetype before = _records.size();
        if (plan.reshapes()) {
            Playing playing { plan, next, ShownPlaces(plan) };
            _playing = &playing;
            const auto done = qScopeGuard([this] { _playing = nullptr; });
            ShownPlaces &shown = playing.shown;
            for (const ListEditPlan::PlaceRun &run : plan.removals) {
                const int first = int(shown.rowOf(run.first));
                beginRemoveRows({}, first, first + int(run.rows) - 1);
                for (qsizetype s = run.first; s <= run.last; ++s) {
                    if (plan.places[size_t(s)].kind == Kind::Removed)
                        shown.hide(s);
                }
                endRemoveRows();
            }
            for (const ListEditPlan::Move &move : plan.moves) {
                const int from = int(shown.rowOf(move.origin));
                const int to = int(shown.rowOf(move.destination));
                // Nothing shown between its two places: the row is where it goes already.
                const bool moves = to != from && to != from + 1;
                if (moves)
                    beginMoveRows({}, from, from, {}, to);
                shown.hide(move.origin);
                shown.show(move.destination);
                if (moves)
                    endMoveRows();
            }
            for (const ListEditPlan::PlaceRun &run : plan.insertions) {
                const int first = int(shown.rowOf(run.first));
                beginInsertRows({}, first, first + int(run.rows) - 1);
                for (qsizetype s = run.first; s <= run.last; ++s) {
                    if (plan.places[size_t(s)].kind == Kind::Inserted)
                        shown.show(s);
                }
                endInsertRows();
            }
        }
        _records = next;
        for (const ListEditPlan::RowRun &run : plan.changes)
            Q_EMIT dataChanged(index(int(run.first)), index(int(run.last)));
        if (before != _records.size())
            Q_EMIT countChanged();
        if (before != 0 || !_records.isEmpty())
            Q_EMIT rowsDelivered();
    }

    QList<Record> _records;
    const Playing *_playing = nullptr;
    bool _comparing = false;
    QList<Record> _compared;
    std::optional<QList<Record>> _waiting;
    QFutureWatcher<ListEditPlan> _comparison;
    qsizetype _mostSteps = mostSteps;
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
