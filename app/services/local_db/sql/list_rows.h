#pragma once

#include "services/local_db/sql/sql_value.h"

#include <QList>
#include <QSet>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tovira {

class SqlDatabase;
struct FollowedListShape;

/// Makes one list row from a row's columns.
template<class Row>
using RowDecode = std::function<Row(const SqlValue *)>;

/// A conversion that may be folded into a list's row decoding, which runs on several threads at
/// once: a function, or a lambda that captures nothing. Holding no state, it has none to share
/// between those threads; whatever it needs comes with the row.
template<class F>
concept RowConversion = (std::is_class_v<F> && std::is_empty_v<F>)
    || (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>);

/// The rows of a followed list whatever their type: what its read does with them. The reads
/// themselves are compiled once; only this small part is made for each row type.
class ListRows
{
public:
    virtual ~ListRows() = default;

    /// An empty list of the same rows, with a decoding of its own (the batches of a long list
    /// are decoded on several threads at once).
    [[nodiscard]] virtual std::shared_ptr<ListRows> made() const = 0;
    [[nodiscard]] virtual qsizetype size() const = 0;
    virtual void reserve(qsizetype rows) = 0;
    /// Decodes one row from its columns and appends it.
    virtual void appendDecoded(const SqlValue *values) = 0;
    /// Moves every row of `other` (a list of the same rows) to the end.
    virtual void appendAll(ListRows &other) = 0;
    /// Row `at` becomes row `fromAt` of `from` (a list of the same rows).
    virtual void take(qsizetype at, const ListRows &from, qsizetype fromAt) = 0;
    virtual void removeAt(qsizetype at) = 0;
    /// Drops the rows marked, keeping the others in order.
    virtual void drop(const std::vector<bool> &gone) = 0;
    /// The rows as their QList (shared, not copied).
    [[nodiscard]] virtual std::any list() const = 0;
};

/// The list rows of one row type.
template<class Row>
class RowsOf final : public ListRows
{
public:
    explicit RowsOf(RowDecode<Row> decode)
        : _decode(std::move(decode))
    {
    }

    [[nodiscard]] std::shared_ptr<ListRows> made() const override { return std::make_shared<RowsOf>(_decode); }
    [[nodiscard]] qsizetype size() const override { return _rows.size(); }
    void reserve(qsizetype rows) override { _rows.reserve(rows); }
    void appendDecoded(const SqlValue *values) override { _rows.append(_decode(values)); }
    void appendAll(ListRows &other) override { _rows.append(std::move(static_cast<RowsOf &>(other)._rows)); }
    void take(qsizetype at, const ListRows &from, qsizetype fromAt) override
    {
        _rows[at] = static_cast<const RowsOf &>(from)._rows[fromAt];
    }
    void removeAt(qsizetype at) override { _rows.removeAt(at); }
    void drop(const std::vector<bool> &gone) override
    {
        QList<Row> kept;
        kept.reserve(_rows.size());
        for (qsizetype i = 0; i < _rows.size(); ++i) {
            if (!gone[size_t(i)])
                kept.append(std::move(_rows[i]));
        }
        _rows = std::move(kept);
    }
    [[nodiscard]] std::any list() const override { return _rows; }

private:
    RowDecode<Row> _decode;
    QList<Row> _rows;
};

/// The rows' container of a followed list of `Row`, made by `decode`.
template<class Row>
[[nodiscard]] std::shared_ptr<const ListRows> listRowsOf(RowDecode<Row> decode)
{
    return std::make_shared<const RowsOf<Row>>(std::move(decode));
}

/// What a followed list of one query reads: its database and tables, its statement's shape and how
/// a row is made from its columns.
template<class Row>
struct FollowedListSource
{
    SqlDatabase *database;
    QSet<QString> tables;
    std::shared_ptr<FollowedListShape> shape;
    RowDecode<Row> decode;
};

} // namespace tovira
