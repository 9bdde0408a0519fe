#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace tovira {

/// What writes changed, by table: the primary keys of the rows written, or "any row" when the
/// write did not tell (or told too many). A live query that knows how to read single rows uses it
/// to read only those again.
class WrittenRows
{
public:
    /// More keys than this in one table count as any row: reading the whole list again is then
    /// no dearer than reading the rows one by one.
    static constexpr qsizetype keyLimit = 256;

    /// Every table and row: what a live query reads at its first run.
    [[nodiscard]] static WrittenRows everything()
    {
        WrittenRows all;
        all._everything = true;
        return all;
    }

    void addTable(const QString &table) { _tables.insert(table, std::nullopt); }
    void addRows(const QString &table, const QSet<QString> &keys)
    {
        auto it = _tables.find(table);
        if (it == _tables.end()) {
            it = _tables.insert(table, QSet<QString>());
        } else if (!*it) {
            return;
        }
        (*it)->unite(keys);
        if ((*it)->size() > keyLimit)
            *it = std::nullopt;
    }
    void unite(const WrittenRows &other)
    {
        _everything = _everything || other._everything;
        for (auto it = other._tables.cbegin(); it != other._tables.cend(); ++it) {
            if (*it)
                addRows(it.key(), **it);
            else
                addTable(it.key());
        }
    }

    [[nodiscard]] bool isEverything() const { return _everything; }
    [[nodiscard]] bool isEmpty() const { return !_everything && _tables.isEmpty(); }
    [[nodiscard]] bool touches(const QSet<QString> &tables) const
    {
        if (_everything)
            return true;
        for (auto it = _tables.cbegin(); it != _tables.cend(); ++it) {
            if (tables.contains(it.key()))
                return true;
        }
        return false;
    }
    /// Each table written, with its keys or none for any row.
    [[nodiscard]] const QHash<QString, std::optional<QSet<QString>>> &tables() const { return _tables; }

private:
    QHash<QString, std::optional<QSet<QString>>> _tables;
    bool _everything = false;
};

} // namespace tovira
