#pragma once

#include "http_exchange.h"
#include "schema_catalog.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace tovira::standin {

/// Bound parameters of one statement; `add` hands out the placeholder.
class SqlParams
{
public:
    QByteArray add(std::optional<QByteArray> value);
    [[nodiscard]] const QList<std::optional<QByteArray>> &values() const { return _values; }

private:
    QList<std::optional<QByteArray>> _values;
};

/// The parts of a table request's URL: select list, filters, order, paging. Every
/// identifier is checked against the catalog and every value is bound; a bad part
/// throws RestError.
class RestQuery
{
public:
    static RestQuery parse(const SchemaCatalog::Table &table, const HttpRequestView &request);

    /// The select list over the row source, e.g. `"id", "amount"::text as "amount"`.
    [[nodiscard]] QByteArray selectList() const { return _selectList; }
    /// "where ..." (or empty) over the qualified table; appends its values to `params`.
    [[nodiscard]] QByteArray whereClause(SqlParams &params) const;
    [[nodiscard]] QByteArray orderClause() const { return _order; }
    [[nodiscard]] std::optional<qint64> limit() const { return _limit; }
    [[nodiscard]] qint64 offset() const { return _offset; }
    [[nodiscard]] bool hasFilters() const { return !_filters.isEmpty(); }

private:
    struct Filter
    {
        const SchemaCatalog::Column *column = nullptr;
        QString op;
        bool negated = false;
        QString value;
        QStringList list; // for "in"
    };

    const SchemaCatalog::Table *_table = nullptr;
    QByteArray _selectList;
    QList<Filter> _filters;
    QByteArray _order;
    std::optional<qint64> _limit;
    qint64 _offset = 0;
};

/// The Prefer header's choices.
struct Preferences
{
    QString returnKind = QStringLiteral("minimal");
    bool countExact = false;
    QString resolution; ///< "", "merge-duplicates" or "ignore-duplicates"

    static Preferences parse(const QByteArray &header);
};

} // namespace tovira::standin
