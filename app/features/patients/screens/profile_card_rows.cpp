/*
 * Presents two source models and a fixed heading between them as one flat list: lab reports,
 * heading, visits. No row is copied: positions are computed from the sources' current row counts,
 * and data is fetched from the source on each read. Source signals are passed on with rows shifted
 * by the part's offset and roles translated to this list's own numbers. A hidden part counts as 0
 * rows and its signals are dropped, so shown must not change between a source's "about to" signal
 * and its matching end.
 */
#include "features/patients/screens/profile_card_rows.h"

namespace tovira {

// Role names are read from both sources here and only once, so the sources must be fully
// constructed before this object.
ProfileCardRows::ProfileCardRows(QAbstractItemModel *labReports, QAbstractItemModel *visits, QObject *parent)
    : QAbstractListModel(parent)
{
    _names = { { KindRole, "kind" }, { SourceRowRole, "sourceRow" } };
    _parts[LabReportCard].source = labReports;
    _parts[VisitCard].source = visits;
    // Roles of the same name in both lists are one role here.
    QHash<QByteArray, int> byName;
    int next = FirstSourceRole;
    for (const Kind kind : { LabReportCard, VisitCard }) {
        Part &part = _parts[kind];
        const QHash<int, QByteArray> names = part.source->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            // If both sources name a role "id" under different numbers, both map to one number
            // here. toOwn serves change signals and toSource serves data. Numbers follow the
            // hash's iteration order, which is not fixed, so source roles should be addressed by
            // name.
            auto found = byName.find(it.value());
            if (found == byName.end()) {
                found = byName.insert(it.value(), next++);
                _names.insert(found.value(), it.value());
            }
            part.toOwn.insert(it.key(), found.value());
            part.toSource.insert(found.value(), it.key());
        }
        _follow(kind);
    }
}

int ProfileCardRows::_sizeOf(Kind kind) const
{
    // The heading is there even when both lists are empty or hidden, so the list never has fewer
    // than one row.
    if (kind == TimelineHeading)
        return 1;
    const Part &part = _parts[kind];
    return part.shown && part.source ? part.source->rowCount() : 0;
}

// Needs the Kind values to count up from 0 in display order, the same order _locate walks. With 3
// lab reports shown, the heading is at 3 and the visits start at 4.
int ProfileCardRows::_offsetOf(Kind kind) const
{
    int offset = 0;
    for (int earlier = 0; earlier < kind; ++earlier)
        offset += _sizeOf(Kind(earlier));
    return offset;
}

// With 3 lab reports, row 5 becomes 2 after them and 1 after the heading, which is visit row 1. A
// row past the end gives -1.
std::pair<ProfileCardRows::Kind, int> ProfileCardRows::_locate(int row) const
{
    for (const Kind kind : { LabReportCard, TimelineHeading, VisitCard }) {
        const int size = _sizeOf(kind);
        if (row < size)
            return { kind, row };
        row -= size;
    }
    return { VisitCard, -1 };
}

void ProfileCardRows::_follow(Kind kind)
{
    QAbstractItemModel *source = _parts[kind].source;
    const auto shown = [this, kind] { return _parts[kind].shown; };
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
        [this, kind, shown](const QModelIndex &, int first, int last) {
            // Announced while the source still has its old count, as Qt requires, because rowCount
            // here changes the moment the source does. The offset depends on earlier parts only:
            // with 2 lab reports, a visit inserted at 0 lands at row 3.
            if (shown())
                beginInsertRows({}, _offsetOf(kind) + first, _offsetOf(kind) + last);
        });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this, shown] {
        if (shown())
            endInsertRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this, kind, shown](const QModelIndex &, int first, int last) {
            if (shown())
                beginRemoveRows({}, _offsetOf(kind) + first, _offsetOf(kind) + last);
        });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this, shown] {
        if (shown())
            endRemoveRows();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
        [this, kind, shown](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            if (!shown())
                return;
            const int offset = _offsetOf(kind);
            // The destination is counted as before the move, in the source as here, so the same
            // offset fits all three numbers.
            beginMoveRows({}, offset + first, offset + last, {}, offset + to);
        });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this, shown] {
        if (shown())
            endMoveRows();
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
        [this, kind, shown](
            const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
            if (!shown())
                return;
            // In Qt an empty role list means that every role changed. An empty list from the
            // source is passed on as such, but one that becomes empty in translation must stop
            // here, or it would announce a change of everything.
            QList<int> own;
            for (const int role : roles) {
                if (const auto found = _parts[kind].toOwn.constFind(role); found != _parts[kind].toOwn.cend())
                    own.append(found.value());
            }
            // Changed roles that this list does not name change nothing here.
            if (!roles.isEmpty() && own.isEmpty())
                return;
            const int offset = _offsetOf(kind);
            Q_EMIT dataChanged(index(offset + topLeft.row()), index(offset + bottomRight.row()), own);
        });
    // The views rebuild on a reset; a new order of the rows is shown the same way.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this, shown] {
        if (shown())
            beginResetModel();
    });
    connect(source, &QAbstractItemModel::modelReset, this, [this, shown] {
        if (shown())
            endResetModel();
    });
    connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this, shown] {
        if (shown())
            beginResetModel();
    });
    connect(source, &QAbstractItemModel::layoutChanged, this, [this, shown] {
        if (shown())
            endResetModel();
    });
}

// Hides or shows a part without touching its source, by reporting its rows as removed or inserted.
void ProfileCardRows::_setShown(Kind kind, bool shown)
{
    Part &part = _parts[kind];
    if (part.shown == shown)
        return;
    const int rows = part.source ? part.source->rowCount() : 0;
    // Without rows only the flag changes, since a range from offset to offset - 1 is not a valid
    // one to announce.
    if (rows == 0) {
        part.shown = shown;
        return;
    }
    const int offset = _offsetOf(kind);
    if (shown) {
        // The flag flips between begin and end, so rowCount gives the old number before and the
        // new one after, as views expect.
        beginInsertRows({}, offset, offset + rows - 1);
        part.shown = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, offset, offset + rows - 1);
        part.shown = false;
        endRemoveRows();
    }
}

int ProfileCardRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : _sizeOf(LabReportCard) + _sizeOf(TimelineHeading) + _sizeOf(VisitCard);
}

QVariant ProfileCardRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto [kind, row] = _locate(index.row());
    if (role == KindRole)
        return kind;
    if (role == SourceRowRole)
        return row;
    // The heading's maps were never filled, so it answers the kind and source row roles and
    // returns an empty value for the rest. The same happens for a role that only the other source
    // has.
    const Part &part = _parts[kind];
    const auto found = part.toSource.constFind(role);
    if (!part.source || found == part.toSource.cend())
        return {};
    return part.source->data(part.source->index(row, 0), found.value());
}

QHash<int, QByteArray> ProfileCardRows::roleNames() const
{
    return _names;
}

} // namespace tovira
