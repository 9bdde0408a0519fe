/*
 * Turns the URL and headers of a table request into checked SQL pieces. RestQuery::parse throws on
 * the first bad part; it stores the select list and order as finished text, but keeps filters as
 * data. whereClause writes those out later, because placeholder numbers depend on what the
 * statement's SqlParams already holds. The parsed query points into the catalog's Table and its
 * columns, so it must not outlive them. Preferences reads the Prefer header separately.
 */
#include "rest_query.h"

#include "service_context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

// Query keys that parse does not take for column filters; a column with one of these names cannot
// be filtered on.
const QSet<QString> kReservedKeys
    = { u"select"_s, u"order"_s, u"limit"_s, u"offset"_s, u"on_conflict"_s, u"columns"_s, u"apikey"_s };
// More filters than any client sends; past it the statement would run out of parameters.
constexpr qsizetype kMaxFilters = 1000;

// A cast goes into the SQL text as it stands, neither quoted nor bound, so this fixed list is what
// limits it.
const QSet<QString> kCasts = { u"text"_s, u"numeric"_s, u"integer"_s, u"bigint"_s, u"boolean"_s, u"date"_s,
    u"json"_s, u"jsonb"_s, u"uuid"_s };

RestError parseError(const QString &message, const QString &details = {})
{
    return RestError(400, u"PGRST100"_s, message, details);
}

RestError unknownColumn(const QString &table, const QString &column)
{
    return RestError(400, u"42703"_s, u"column %1.%2 does not exist"_s.arg(table, column));
}

// Splits "a,\"b,c\",d" at top-level commas; quoted items may escape \" and \\.
QStringList splitList(const QString &text)
{
    QStringList items;
    QString current;
    bool quoted = false;
    // Set once an item had a quoted part: such an item keeps its spaces, while a plain one is
    // trimmed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"') {
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            items.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    if (quoted)
        throw parseError(u"failed to parse filter"_s, u"unclosed quote in list"_s);
    items.append(wasQuoted ? current : current.trimmed());
    return items;
}

// Text that is empty, not a number or too large for 64 bits fails in toLongLong and, like a
// negative number, becomes a 400 error.
qint64 parseCount(const QString &text, const char *what)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0)
        throw parseError(u"failed to parse %1 parameter (%2)"_s.arg(QLatin1StringView(what), text));
    return value;
}

} // namespace

// PostgreSQL counts parameters from 1, so the size after appending is the placeholder number: the
// first value gets $1. The values must be bound in this same order.
QByteArray SqlParams::add(std::optional<QByteArray> value)
{
    _values.append(std::move(value));
    return '$' + QByteArray::number(_values.size());
}

RestQuery RestQuery::parse(const SchemaCatalog::Table &table, const HttpRequestView &request)
{
    RestQuery q;
    q._table = &table;

    // Select list: "*" or columns, each optionally renamed ("alias:col") or cast ("col::text").
    const QString select = request.queryValue(u"select"_s).value_or(u"*"_s).trimmed();
    QList<QByteArray> parts;
    for (const QString &rawItem : select.split(u',')) {
        const QString item = rawItem.trimmed();
        if (item == u"*"_s) {
            for (const auto &column : table.columns)
                parts.append(quoteIdent(column.name));
            continue;
        }
        // Captures alias, column and cast: total:amount::text gives total, amount and text, and
        // ends as "amount"::text as "total". Without an alias, a cast column keeps its own name.
        static const QRegularExpression pattern(
            uR"(^(?:([A-Za-z_][A-Za-z0-9_]*):)?([A-Za-z_][A-Za-z0-9_]*)(?:::([a-z]+))?$)"_s);
        const auto match = pattern.match(item);
        if (!match.hasMatch())
            throw parseError(u"failed to parse select parameter (%1)"_s.arg(select));
        const QString alias = match.captured(1);
        const QString name = match.captured(2);
        const QString cast = match.captured(3);
        if (!table.column(name))
            throw unknownColumn(table.name, name);
        if (!cast.isEmpty() && !kCasts.contains(cast))
            throw parseError(u"failed to parse select parameter (%1)"_s.arg(select), u"unsupported cast"_s);
        QByteArray sql = quoteIdent(name);
        if (!cast.isEmpty())
            sql += "::" + cast.toUtf8();
        if (!alias.isEmpty() || !cast.isEmpty())
            sql += " as " + quoteIdent(alias.isEmpty() ? name : alias);
        parts.append(sql);
    }
    q._selectList = parts.join(", ");

    for (const auto &[key, value] : request.query) {
        if (kReservedKeys.contains(key))
            continue;
        // Refused ahead of the column lookup, which would otherwise report these keys as missing
        // columns.
        if (key == u"or"_s || key == u"and"_s || key == u"not.or"_s || key == u"not.and"_s)
            throw parseError(u"logic trees are not supported"_s);
        const auto *column = table.column(key);
        if (!column)
            throw unknownColumn(table.name, key);
        Filter filter;
        filter.column = column;
        QString rest = value;
        // One prefix is taken off: not.eq.5 becomes a negated eq.5, while in not.not.eq.5 the
        // second not is read as an operator and refused.
        if (rest.startsWith(u"not."_s)) {
            filter.negated = true;
            rest = rest.mid(4);
        }
        // Just the first dot separates, so eq.1.5 keeps 1.5 as its value. A missing dot (-1) and
        // an empty operator (0) are both refused.
        const qsizetype dot = rest.indexOf(u'.');
        if (dot <= 0)
            throw parseError(u"failed to parse filter (%1)"_s.arg(value));
        filter.op = rest.left(dot);
        filter.value = rest.mid(dot + 1);
        // whereClause must know each of these: a comparison absent from its symbols table would
        // give SQL without an operator.
        static const QSet<QString> ops = { u"eq"_s, u"neq"_s, u"gt"_s, u"gte"_s, u"lt"_s, u"lte"_s, u"is"_s,
            u"in"_s, u"like"_s, u"ilike"_s };
        if (!ops.contains(filter.op))
            throw parseError(u"failed to parse filter (%1)"_s.arg(value), u"unknown operator"_s);
        if (filter.op == u"in"_s) {
            if (!filter.value.startsWith(u'(') || !filter.value.endsWith(u')'))
                throw parseError(u"failed to parse filter (%1)"_s.arg(value), u"a list needs parentheses"_s);
            filter.list = splitList(filter.value.mid(1, filter.value.size() - 2));
        } else if (filter.op == u"is"_s) {
            static const QSet<QString> words
                = { u"null"_s, u"not_null"_s, u"true"_s, u"false"_s, u"unknown"_s };
            filter.value = filter.value.toLower();
            if (!words.contains(filter.value))
                throw parseError(u"failed to parse filter (%1)"_s.arg(value));
        }
        q._filters.append(filter);
        if (q._filters.size() > kMaxFilters)
            throw parseError(u"too many filters"_s, u"at most %1 filters are allowed"_s.arg(kMaxFilters));
    }

    // Without this parameter there is no order clause at all, not even by primary key. On a table
    // t with key id, amount.desc gives order by "t"."amount" desc, "t"."id".
    if (const auto order = request.queryValue(u"order"_s)) {
        QList<QByteArray> terms;
        for (const QString &term : order->split(u',')) {
            const QStringList bits = term.trimmed().split(u'.');
            const auto *column = table.column(bits.value(0));
            if (!column)
                throw unknownColumn(table.name, bits.value(0));
            // PostgreSQL takes a bare name in order by as an output column first; the table name
            // keeps the sort on the stored column even if a cast is selected under that name.
            QByteArray sql = quoteIdent(table.name) + '.' + quoteIdent(column->name);
            for (qsizetype i = 1; i < bits.size(); ++i) {
                const QString &modifier = bits[i];
                if (modifier == u"asc"_s)
                    sql += " asc";
                else if (modifier == u"desc"_s)
                    sql += " desc";
                else if (modifier == u"nullsfirst"_s)
                    sql += " nulls first";
                else if (modifier == u"nullslast"_s)
                    sql += " nulls last";
                else
                    throw parseError(u"failed to parse order (%1)"_s.arg(*order));
            }
            terms.append(sql);
        }
        // Rows that tie on the asked order keep one fixed order, so that limit/offset pages
        // neither repeat nor skip rows.
        for (const QString &key : table.primaryKey)
            terms.append(quoteIdent(table.name) + '.' + quoteIdent(key));
        q._order = "order by " + terms.join(", ");
    }

    if (const auto limit = request.queryValue(u"limit"_s))
        q._limit = parseCount(*limit, "limit");
    if (const auto offset = request.queryValue(u"offset"_s))
        q._offset = parseCount(*offset, "offset");
    // The Range header counts just when the URL sets neither limit nor offset. Both ends are
    // included, so 10-19 gives offset 10 and limit 10; 10- gives an offset without a limit; 19-10
    // is answered with 416. A header of another shape is ignored.
    const QByteArray range = request.header("Range").trimmed();
    if (!range.isEmpty() && !request.queryValue(u"limit"_s) && !request.queryValue(u"offset"_s)) {
        static const QRegularExpression rangePattern(uR"(^(\d+)-(\d*)$)"_s);
        const auto match = rangePattern.match(QString::fromLatin1(range));
        if (match.hasMatch()) {
            // Bounds past what a row position can be (20 digits, say) cannot be read.
            const auto unreadable
                = [] { return RestError(416, u"PGRST103"_s, u"Requested range not satisfiable"_s); };
            bool ok = false;
            q._offset = match.captured(1).toLongLong(&ok);
            if (!ok)
                throw unreadable();
            if (!match.captured(2).isEmpty()) {
                const qint64 last = match.captured(2).toLongLong(&ok);
                if (!ok || last < q._offset)
                    throw unreadable();
                // The whole span may not fit (0 to the largest position): the row limit caps it anyway.
                q._limit = last - q._offset < std::numeric_limits<qint64>::max() ? last - q._offset + 1
                                                                                 : last - q._offset;
            }
        }
    }
    return q;
}

// Joins one condition per filter with "and". Placeholders continue from what params already holds:
// after two earlier values the first bound filter value gets $3. The text therefore belongs to
// that params object, and a second call would add the values again.
QByteArray RestQuery::whereClause(SqlParams &params) const
{
    QList<QByteArray> conditions;
    for (const auto &filter : _filters) {
        const QByteArray column = quoteIdent(_table->name) + '.' + quoteIdent(filter.column->name);
        const QByteArray type = filter.column->type.toUtf8();
        QByteArray condition;
        if (filter.op == u"is"_s) {
            static const QHash<QString, QByteArray> words
                = { { u"null"_s, "is null" }, { u"not_null"_s, "is not null" }, { u"true"_s, "is true" },
                      { u"false"_s, "is false" }, { u"unknown"_s, "is unknown" } };
            condition = column + ' ' + words.value(filter.value);
        } else if (filter.op == u"in"_s) {
            // The whole list travels as one JSON array and takes a single placeholder whatever its
            // length. For in.(1,2) on an integer column, ["1","2"] is bound and the subquery casts
            // each element to integer.
            QJsonArray items;
            for (const auto &item : filter.list)
                items.append(item);
            condition = column + " = any (select (e)::" + type + " from json_array_elements_text("
                + params.add(QJsonDocument(items).toJson(QJsonDocument::Compact)) + "::json) e)";
        } else if (filter.op == u"like"_s || filter.op == u"ilike"_s) {
            // In the URL * stands for SQL's %, while % and _ in the value keep their pattern
            // meaning. The cast to text lets the match run on columns of other types.
            QString pattern = filter.value;
            pattern.replace(u'*', u'%');
            condition = column + "::text " + filter.op.toUtf8() + ' ' + params.add(pattern.toUtf8());
        } else {
            static const QHash<QString, QByteArray> symbols = { { u"eq"_s, "=" }, { u"neq"_s, "<>" },
                { u"gt"_s, ">" }, { u"gte"_s, ">=" }, { u"lt"_s, "<" }, { u"lte"_s, "<=" } };
            // The value is cast to the column's type, so 10 and 9 compare as numbers on a numeric
            // column. A value that does not convert fails in the database, not here.
            condition = column + ' ' + symbols.value(filter.op) + ' ' + params.add(filter.value.toUtf8())
                + "::" + type;
        }
        // The brackets make "not" cover the whole condition. On a null column a comparison and its
        // negation both yield null, so neither finds that row; the "is" tests do not yield null.
        conditions.append(filter.negated ? "not (" + condition + ")" : condition);
    }
    return conditions.isEmpty() ? QByteArray() : "where " + conditions.join(" and ");
}

// Unknown items are skipped, a later item overrides an earlier one of its kind, and an empty
// header leaves the defaults.
Preferences Preferences::parse(const QByteArray &header)
{
    Preferences p;
    for (const QByteArray &raw : header.split(',')) {
        const QString item = QString::fromUtf8(raw.trimmed());
        if (item.startsWith(u"return="_s))
            p.returnKind = item.mid(7);
        else if (item.startsWith(u"count="_s))
            p.countExact = true; // planned and estimated are answered exactly here
        else if (item.startsWith(u"resolution="_s))
            p.resolution = item.mid(11);
    }
    return p;
}

} // namespace tovira::standin
