#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace tovira {

/// How a list of keyed rows becomes the next delivered list with the least a view must redo.
/// Rows are matched by key (the k-th row of a key in one list with the k-th row of that key in
/// the other); of the matched rows, the longest sequence already in order stays where it is,
/// the others move, and the rest are removed or inserted. Rows that stay or move keep their
/// identity; those whose content differs are listed as changed.
///
/// Everything is placed in one merged sequence of places whose order agrees with the old list
/// and with the new one at once, so that a model plays the plan in one pass over the places,
/// without shifting the rows after each change. Made from the rows alone, on any thread.
struct ListEditPlan
{
    enum class Kind : std::uint8_t {
        Removed, ///< An old row that is not delivered again.
        Origin, ///< Where a moved row was.
        Stay, ///< A row at the same place in both lists (relative to the others that stay).
        Destination, ///< Where a moved row goes.
        Inserted, ///< A delivered row that was not shown.
    };
    struct Place
    {
        qsizetype oldRow = -1;
        qsizetype newRow = -1;
        Kind kind = Kind::Stay;
    };
    /// Places `first` to `last` (inclusive); `rows` of them take part.
    struct PlaceRun
    {
        qsizetype first;
        qsizetype last;
        qsizetype rows;
    };
    struct Move
    {
        qsizetype origin;
        qsizetype destination;
    };
    /// Rows `first` to `last` (inclusive) of the new list.
    struct RowRun
    {
        qsizetype first;
        qsizetype last;
    };

    std::vector<Place> places;
    /// Runs of removed rows, from the end of the list to its start.
    std::vector<PlaceRun> removals;
    /// In the new list's order, after the removals.
    std::vector<Move> moves;
    /// Runs of inserted rows, from the start of the list to its end, after the moves.
    std::vector<PlaceRun> insertions;
    /// Rows kept whose content differs, by their place in the new list.
    std::vector<RowRun> changes;

    /// Whether rows are removed, moved or inserted (else only changes, or nothing).
    [[nodiscard]] bool reshapes() const { return !removals.empty() || !moves.empty() || !insertions.empty(); }

    /// How many removals, moves and insertions a plan holds.
    [[nodiscard]] qsizetype steps() const
    {
        return qsizetype(removals.size() + moves.size() + insertions.size());
    }

    /// `keyOf` gives a row's key, `same` whether two rows of one key show the same content. A plan
    /// of more than `mostSteps` steps takes short stretches of kept rows (and moved rows) out and
    /// back in with their neighbours' changes instead, until it fits: each step costs a view
    /// more the more steps came before it in the same turn.
    template<class Record, class KeyOf, class Same>
    [[nodiscard]] static ListEditPlan make(const QList<Record> &before, const QList<Record> &after,
        KeyOf keyOf, Same same, qsizetype mostSteps = std::numeric_limits<qsizetype>::max());

private:
    /// The rows matched both ways (-1 for none).
    struct Matching
    {
        std::vector<qsizetype> oldOfNew;
        std::vector<qsizetype> newOfOld;
    };

    /// The places and steps of a matching: matched rows in order stay, the others move.
    static ListEditPlan layOut(const Matching &matching);
    /// The positions of `sequence` that form its longest strictly increasing subsequence.
    static std::vector<bool> longestIncreasing(const std::vector<qsizetype> &sequence);
};

template<class Record, class KeyOf, class Same>
ListEditPlan ListEditPlan::make(
    const QList<Record> &before, const QList<Record> &after, KeyOf keyOf, Same same, qsizetype mostSteps)
{
    const qsizetype oldCount = before.size();
    const qsizetype newCount = after.size();
    const auto changesOf = [&](const std::vector<qsizetype> *oldOfNew, ListEditPlan &plan) {
        for (qsizetype row = 0; row < newCount; ++row) {
            const qsizetype from = oldOfNew ? (*oldOfNew)[size_t(row)] : row;
            if (from < 0 || same(before.at(from), after.at(row)))
                continue;
            if (!plan.changes.empty() && plan.changes.back().last == row - 1)
                plan.changes.back().last = row;
            else
                plan.changes.push_back({ row, row });
        }
    };

    // The same keys in the same order (rows changed in place, the usual delivery after a write)
    // match row by row, without a table of keys.
    if (oldCount == newCount) {
        qsizetype row = 0;
        while (row < newCount && keyOf(before.at(row)) == keyOf(after.at(row)))
            ++row;
        if (row == newCount) {
            ListEditPlan plan;
            plan.places.reserve(size_t(newCount));
            for (qsizetype i = 0; i < newCount; ++i)
                plan.places.push_back({ i, i, Kind::Stay });
            changesOf(nullptr, plan);
            return plan;
        }
    }

    // Each key's old rows, chained in their order; the delivery takes them one by one.
    std::vector<qsizetype> nextOfKey(size_t(oldCount), -1);
    QHash<QString, qsizetype> firstOfKey;
    firstOfKey.reserve(oldCount);
    for (qsizetype j = oldCount - 1; j >= 0; --j) {
        auto it = firstOfKey.find(keyOf(before.at(j)));
        if (it == firstOfKey.end()) {
            firstOfKey.insert(keyOf(before.at(j)), j);
        } else {
            nextOfKey[size_t(j)] = *it;
            *it = j;
        }
    }
    Matching matching { std::vector<qsizetype>(size_t(newCount), -1),
        std::vector<qsizetype>(size_t(oldCount), -1) };
    for (qsizetype i = 0; i < newCount; ++i) {
        auto it = firstOfKey.find(keyOf(after.at(i)));
        if (it == firstOfKey.end() || *it < 0)
            continue;
        const qsizetype j = *it;
        *it = nextOfKey[size_t(j)];
        matching.oldOfNew[size_t(i)] = j;
        matching.newOfOld[size_t(j)] = i;
    }

    ListEditPlan plan = layOut(matching);
    const auto unmatch = [&matching](const Place &place) {
        matching.oldOfNew[size_t(place.newRow)] = -1;
        matching.newOfOld[size_t(place.oldRow)] = -1;
    };
    if (plan.steps() > mostSteps && !plan.moves.empty()) {
        for (const Place &place : plan.places) {
            if (place.kind == Kind::Destination)
                unmatch(place);
        }
        plan = layOut(matching);
    }
    // Stretches of rows that stay between changes, shortest first, go out and back in with the
    // changes around them; those at either end of the list stay.
    for (qsizetype longest = 1; plan.steps() > mostSteps && longest <= qsizetype(plan.places.size());
         longest *= 2) {
        for (size_t s = 0; s < plan.places.size();) {
            size_t end = s;
            while (end < plan.places.size() && plan.places[end].kind == Kind::Stay)
                ++end;
            if (s > 0 && end < plan.places.size() && qsizetype(end - s) <= longest) {
                for (size_t k = s; k < end; ++k)
                    unmatch(plan.places[k]);
            }
            s = end > s ? end : s + 1;
        }
        plan = layOut(matching);
    }

    changesOf(&matching.oldOfNew, plan);
    return plan;
}

inline ListEditPlan ListEditPlan::layOut(const Matching &matching)
{
    ListEditPlan plan;
    const auto &oldOfNew = matching.oldOfNew;
    const auto &newOfOld = matching.newOfOld;
    const qsizetype oldCount = qsizetype(newOfOld.size());
    const qsizetype newCount = qsizetype(oldOfNew.size());
    std::vector<qsizetype> matched;
    for (const qsizetype j : oldOfNew) {
        if (j >= 0)
            matched.push_back(j);
    }
    const std::vector<bool> staysInOrder = longestIncreasing(matched);
    std::vector<bool> oldStays(size_t(oldCount), false);
    std::vector<bool> newStays(size_t(newCount), false);
    for (size_t k = 0, i = 0; k < matched.size(); ++k, ++i) {
        while (oldOfNew[i] < 0)
            ++i;
        if (staysInOrder[k]) {
            oldStays[size_t(matched[k])] = true;
            newStays[i] = true;
        }
    }

    // Between two rows that stay: the old rows that leave, then the new rows that come.
    plan.places.reserve(size_t(oldCount + newCount - qsizetype(matched.size())));
    std::vector<qsizetype> originOfOld(size_t(oldCount), -1);
    qsizetype j = 0;
    qsizetype i = 0;
    while (j < oldCount || i < newCount) {
        for (; j < oldCount && !oldStays[size_t(j)]; ++j) {
            const qsizetype to = newOfOld[size_t(j)];
            if (to >= 0)
                originOfOld[size_t(j)] = qsizetype(plan.places.size());
            plan.places.push_back({ j, to, to < 0 ? Kind::Removed : Kind::Origin });
        }
        for (; i < newCount && !newStays[size_t(i)]; ++i) {
            const qsizetype from = oldOfNew[size_t(i)];
            plan.places.push_back({ from, i, from < 0 ? Kind::Inserted : Kind::Destination });
        }
        if (j < oldCount && i < newCount)
            plan.places.push_back({ j++, i++, Kind::Stay });
    }

    const auto runsOf = [&plan](Kind wanted, Kind passing1, Kind passing2, std::vector<PlaceRun> &runs) {
        // A run goes on over places that show no row at that point of the plan.
        std::optional<PlaceRun> run;
        for (qsizetype s = 0; s < qsizetype(plan.places.size()); ++s) {
            const Kind kind = plan.places[size_t(s)].kind;
            if (kind == wanted) {
                if (!run)
                    run = PlaceRun { s, s, 0 };
                run->last = s;
                ++run->rows;
            } else if (kind != passing1 && kind != passing2 && run) {
                runs.push_back(*run);
                run.reset();
            }
        }
        if (run)
            runs.push_back(*run);
    };
    // At the removals, moved rows are still at their origin and nothing is inserted yet.
    runsOf(Kind::Removed, Kind::Destination, Kind::Inserted, plan.removals);
    std::reverse(plan.removals.begin(), plan.removals.end());
    // Destinations come in the new list's order.
    for (qsizetype s = 0; s < qsizetype(plan.places.size()); ++s) {
        if (plan.places[size_t(s)].kind == Kind::Destination)
            plan.moves.push_back({ originOfOld[size_t(plan.places[size_t(s)].oldRow)], s });
    }
    // At the insertions, the removed rows and the moves' origins are gone.
    runsOf(Kind::Inserted, Kind::Removed, Kind::Origin, plan.insertions);
    return plan;
}

inline std::vector<bool> ListEditPlan::longestIncreasing(const std::vector<qsizetype> &sequence)
{
    std::vector<bool> kept(sequence.size(), true);
    if (std::is_sorted(sequence.begin(), sequence.end()))
        return kept;
    // Patience sorting: tails[k] ends the best increasing subsequence of length k + 1 so far.
    std::vector<size_t> tails;
    std::vector<qsizetype> previous(sequence.size(), -1);
    for (size_t k = 0; k < sequence.size(); ++k) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), sequence[k],
            [&sequence](size_t tail, qsizetype value) { return sequence[tail] < value; });
        if (at != tails.begin())
            previous[k] = qsizetype(*(at - 1));
        if (at == tails.end())
            tails.push_back(k);
        else
            *at = k;
    }
    std::fill(kept.begin(), kept.end(), false);
    for (qsizetype k = tails.empty() ? -1 : qsizetype(tails.back()); k >= 0; k = previous[size_t(k)])
        kept[size_t(k)] = true;
    return kept;
}

/// Which places of a plan show a row while it is played: counts by prefix (a Fenwick tree),
/// the row shown at a place, the place of a place.
class ShownPlaces
{
public:
    explicit ShownPlaces(const ListEditPlan &plan)
        : _tree(plan.places.size() + 1, 0)
    {
        for (size_t s = 0; s < plan.places.size(); ++s) {
            const ListEditPlan::Kind kind = plan.places[s].kind;
            if (kind == ListEditPlan::Kind::Removed || kind == ListEditPlan::Kind::Origin
                || kind == ListEditPlan::Kind::Stay) {
                ++_tree[s + 1];
                ++_count;
            }
        }
        // Linear build: each node hands its sum to its parent.
        for (size_t n = 1; n < _tree.size(); ++n) {
            const size_t parent = n + (n & -n);
            if (parent < _tree.size())
                _tree[parent] += _tree[n];
        }
        for (size_t step = 1; step < _tree.size(); step <<= 1)
            _top = step;
    }

    [[nodiscard]] qsizetype count() const { return _count; }
    /// How many shown places come before `place`: its row, when it is shown.
    [[nodiscard]] qsizetype rowOf(qsizetype place) const
    {
        qsizetype sum = 0;
        for (size_t n = size_t(place); n > 0; n -= n & -n)
            sum += _tree[n];
        return sum;
    }
    /// The place shown as `row`.
    [[nodiscard]] qsizetype placeAt(qsizetype row) const
    {
        size_t at = 0;
        qsizetype left = row + 1;
        for (size_t step = _top; step > 0; step >>= 1) {
            if (at + step < _tree.size() && _tree[at + step] < left) {
                at += step;
                left -= _tree[at];
            }
        }
        return qsizetype(at);
    }
    void show(qsizetype place) { add(place, 1); }
    void hide(qsizetype place) { add(place, -1); }

private:
    void add(qsizetype place, qsizetype by)
    {
        for (size_t n = size_t(place) + 1; n < _tree.size(); n += n & -n)
            _tree[n] += by;
        _count += by;
    }

    std::vector<qsizetype> _tree;
    size_t _top = 0;
    qsizetype _count = 0;
};

} // namespace tovira
