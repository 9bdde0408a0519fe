/*
 * Answers REST requests on tables and functions by building one SQL statement for each and letting
 * PostgreSQL produce the JSON. The entry point, handle, picks a table or function from the catalog
 * and passes on to read, insert, update or call, which run their SQL through runAsCaller with the
 * caller's role and claims. Values travel as bound parameters, while names go through quoteIdent.
 * Writes share one shape: a statement named _w, whose rows outcomeSelect counts and turns into
 * JSON. Failures are thrown as RestError or PgError and become replies in handle.
 */
#include "rest_api.h"

#include "rest_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

constexpr auto kObjectMime = "application/vnd.pgrst.object+json";

// A substring test, so the type is also found among several accepted types or with parameters
// after it.
bool wantsObject(const HttpRequestView &request)
{
    return request.header("Accept").contains(kObjectMime);
}

QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Reads and writes both use this when an object was asked for and the row count is not exactly
// one; the count goes into the details.
RestError singleObjectError(int rows)
{
    return RestError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
        u"The result contains %1 rows"_s.arg(rows));
}

// The safe-update guard of the hosted service: a write without a filter would reach every row
// of the clinic.
RestError unfilteredWrite(const char *statement)
{
    return RestError(400, u"21000"_s, u"%1 requires a WHERE clause"_s.arg(QLatin1StringView(statement)));
}

RestError invalidBody()
{
    return RestError(400, u"PGRST102"_s, u"Empty or invalid json"_s);
}

/// The request's body read as JSON: an object, or with `arrays` also an array of them.
QJsonDocument jsonBody(const HttpRequestView &request, bool arrays)
{
    QJsonParseError parseError {};
    QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError
        || !(document.isObject() || (arrays && document.isArray())))
        throw invalidBody();
    return document;
}

QByteArray contentRange(qint64 offset, int rows, std::optional<qint64> total)
{
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (rows == 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + rows - 1) + '/' + totalText;
}

// Columns named by the body, checked against the table; `columns=` narrows them.
QList<const SchemaCatalog::Column *> bodyColumns(
    const SchemaCatalog::Table &table, const QJsonArray &rows, const HttpRequestView &request)
{
    QStringList names;
    // The parameter replaces the body's keys altogether: a key it leaves out is not written, and a
    // column it names that a row lacks is read as NULL by the JSON record functions.
    if (const auto columns = request.queryValue(u"columns"_s)) {
        for (QString name : columns->split(u',')) {
            name = name.trimmed();
            if (name.startsWith(u'"') && name.endsWith(u'"') && name.size() >= 2)
                name = name.mid(1, name.size() - 2);
            names.append(name);
        }
    } else {
        // Without the parameter, the columns are the union of all rows' keys in the order first
        // met. For [{"a":1},{"a":2,"b":3}] that is a and b, and the first row gets NULL for b.
        QSet<QString> seen;
        for (const auto &row : rows) {
            if (!row.isObject())
                throw RestError(400, u"PGRST102"_s, u"All object keys must match"_s);
            for (const QString &key : row.toObject().keys()) {
                if (!seen.contains(key)) {
                    seen.insert(key);
                    names.append(key);
                }
            }
        }
    }
    QList<const SchemaCatalog::Column *> out;
    for (const QString &name : names) {
        // Names sent by the client must match a catalog column here, so an unknown one is refused
        // before any SQL is built.
        const auto *column = table.column(name);
        if (!column)
            throw RestError(400, u"PGRST204"_s,
                u"Could not find the '%1' column of '%2' in the schema cache"_s.arg(name, table.name));
        out.append(column);
    }
    return out;
}

// Builds the column list that json_to_recordset and json_to_record need after "as", each name
// followed by its type. PostgreSQL then converts every JSON value to the type of its target
// column.
QByteArray recordDefinition(const QList<const SchemaCatalog::Column *> &columns)
{
    QList<QByteArray> parts;
    for (const auto *column : columns)
        parts.append(quoteIdent(column->name) + ' ' + column->type.toUtf8());
    return parts.join(", ");
}

QByteArray columnNames(const QList<const SchemaCatalog::Column *> &columns, const QByteArray &prefix = {})
{
    QList<QByteArray> parts;
    for (const auto *column : columns)
        parts.append(prefix + quoteIdent(column->name));
    return parts.join(", ");
}

// Shapes the rows written by a statement into the answer the Prefer and Accept headers ask for.
struct WriteOutcome
{
    // Here rows counts what the statement returned, and inserted only the new ones among them; the
    // rest were updated. The two texts hold the same rows, as an array and as the first row alone.
    int rows = 0;
    int inserted = 0;
    QByteArray array;
    QByteArray object;
};

// Expects a preceding "with _w as (...)" whose rows carry a boolean _inserted column. Being made
// of scalar subqueries, it yields exactly one row even when nothing was written. The order of its
// four columns is fixed by readOutcome.
QByteArray outcomeSelect(const QByteArray &selectList)
{
    return "select (select count(*) from _w)::int, (select count(*) from _w where _w._inserted)::int, "
           "(select coalesce(json_agg(_r), '[]')::text from (select "
        + selectList + " from _w) _r), (select (json_agg(_r) -> 0)::text from (select " + selectList
        + " from _w) _r)";
}

WriteOutcome readOutcome(const PgResult &result)
{
    WriteOutcome out;
    out.rows = result.text(0, 0).toInt();
    out.inserted = result.text(0, 1).toInt();
    out.array = result.value(0, 2).value_or("[]");
    // The first element of an aggregate over no rows is SQL NULL, which becomes the JSON word null
    // here.
    out.object = result.value(0, 3).value_or("null");
    return out;
}

// The object form shows only the first row, so callers must have refused other row counts
// beforehand. Unless a representation was asked for, the reply carries just the status.
HttpReply writeReply(const WriteOutcome &outcome, const Preferences &prefs, bool object, int status)
{
    if (prefs.returnKind != u"representation"_s)
        return HttpReply::empty(status);
    HttpReply reply = HttpReply::json(status, object ? outcome.object : outcome.array);
    if (object)
        reply.setHeader("Content-Type", QByteArray(kObjectMime) + "; charset=utf-8");
    return reply;
}

} // namespace

RestApi::RestApi(ServiceContext context)
    : _context(context)
{
}

HttpReply RestApi::errorReply(const RestError &error)
{
    // Empty details and hints are sent as JSON null, so the four keys are present in every error
    // body.
    QJsonObject body { { u"code"_s, error.code }, { u"details"_s, textOrNull(error.details) },
        { u"hint"_s, textOrNull(error.hint) }, { u"message"_s, error.message } };
    HttpReply reply = HttpReply::json(error.status, body);
    reply.setHeader("Proxy-Status", "PostgREST; error=" + error.code.toUtf8());
    if (error.status == 401)
        reply.setHeader("WWW-Authenticate",
            "Bearer error=\"invalid_token\", error_description=\"" + error.message.toUtf8() + '"');
    return reply;
}

// Maps an SQLSTATE to an HTTP status and passes the texts on unchanged. The role matters for
// 42501, insufficient privilege: anon gets 401, as signing in may help, while others get 403.
HttpReply RestApi::errorReply(const PgError &error, const QByteArray &role)
{
    const QString &state = error.sqlState;
    // States that match no branch below stay at 400, among them P0001, the default of "raise
    // exception" in PL/pgSQL.
    int status = 400;
    // A function can choose its own status by raising a state that starts with PT: PT404 answers
    // 404. If the rest is no number or is below 400, the later branches do not match either and
    // 400 remains.
    if (state == u"23505"_s || state == u"23503"_s)
        status = 409;
    else if (state == u"42501"_s)
        status = role == "anon" ? 401 : 403;
    else if (state == u"42P01"_s || state == u"42883"_s)
        status = 404;
    else if (state == u"25006"_s)
        status = 405;
    else if (state.startsWith(u"PT"_s) && state.mid(2).toInt() >= 400)
        status = state.mid(2).toInt();
    else if (state.startsWith(u"08"_s) || state.startsWith(u"53"_s) || state == u"57P01"_s)
        status = 503;
    else if (state.startsWith(u"XX"_s) || (state.startsWith(u"P0"_s) && state != u"P0001"_s))
        status = 500;
    return errorReply(RestError(status, state, error.message, error.detail, error.hint));
}

// Everything below may simply throw: both error types are caught here, and PgError needs the role
// to find its status.
HttpReply RestApi::handle(
    const HttpRequestView &request, const QString &subPath, const QByteArray &role, const QJsonObject &claims)
{
    try {
        // Database text holds no zero character; libpq would end the value at it, so that a
        // filter or a value would silently mean its prefix.
        for (const auto &[key, value] : request.query) {
            if (key.contains(QChar(0)) || value.contains(QChar(0)))
                throw RestError(400, u"22021"_s, u"invalid byte sequence for encoding \"UTF8\": 0x00"_s);
        }
        // The body is checked as raw bytes before any handler parses it, so this holds for tables
        // and functions alike.
        if (jsonHoldsZero(request.body))
            throw RestError(400, u"22P05"_s, u"unsupported Unicode escape sequence"_s,
                u"\\u0000 cannot be converted to text."_s);
        if (subPath.startsWith(u"rpc/"_s)) {
            if (request.method != "POST")
                throw RestError(405, u"PGRST117"_s,
                    u"Unsupported HTTP method: %1"_s.arg(QString::fromUtf8(request.method)));
            // Cuts off the four characters of "rpc/", so "rpc/foo" calls foo.
            return call(subPath.mid(4), request, role, claims);
        }
        // A path with a further slash cannot name a table and is answered like an unknown one.
        const auto *table = subPath.contains(u'/') ? nullptr : _context.catalog.table(subPath);
        if (!table)
            throw RestError(404, u"PGRST205"_s,
                u"Could not find the table 'public.%1' in the schema cache"_s.arg(subPath));
        // HEAD runs the same queries as GET, so its status and range are the same; only the body
        // is dropped.
        if (request.method == "GET" || request.method == "HEAD")
            return read(*table, request, role, claims, request.method == "HEAD");
        if (request.method == "POST")
            return insert(*table, request, role, claims);
        if (request.method == "PATCH")
            return update(*table, request, role, claims);
        if (request.method == "DELETE" && !RestQuery::parse(*table, request).hasFilters())
            throw unfilteredWrite("DELETE");
        throw RestError(
            405, u"PGRST117"_s, u"Unsupported HTTP method: %1"_s.arg(QString::fromUtf8(request.method)));
    } catch (const RestError &error) {
        return errorReply(error);
    } catch (const PgError &error) {
        return errorReply(error, role);
    }
}

HttpReply RestApi::read(const SchemaCatalog::Table &table, const HttpRequestView &request,
    const QByteArray &role, const QJsonObject &claims, bool headOnly)
{
    const RestQuery query = RestQuery::parse(table, request);
    const Preferences prefs = Preferences::parse(request.header("Prefer"));
    const qint64 maxRows = _context.settings.maxRowsFor(claims.value(u"sub"_s).toString());
    // The client can lower the cap but not raise it: with a cap of 1000, a limit of 50 gives 50,
    // while 5000 or no limit gives 1000.
    const qint64 limit = query.limit() ? std::min(*query.limit(), maxRows) : maxRows;

    SqlParams params;
    // Building the clause also fills params with the filter values. The page query and the exact
    // count both contain this text, so both must be run with these same params.
    const QByteArray where = query.whereClause(params);
    const QByteArray source = "from public." + quoteIdent(table.name) + ' ' + where;
    const bool object = wantsObject(request);
    // Only the body the Accept header asks for is built, as PostgREST does: aggregating a page
    // twice cost as much again as the rows' own reading.
    const QByteArray body = object ? "(json_agg(_r) -> 0)::text" : "coalesce(json_agg(_r), '[]')::text";
    const QByteArray page = " limit " + QByteArray::number(limit) + " offset " + QByteArray::number(query.offset());
    QByteArray pageRows = "select " + query.selectList() + ' ' + source + ' ' + query.orderClause() + page;
    // Needs an order, without which the skipped rows would be arbitrary, and a key of one column,
    // since the lookup compares a single value. In other cases the plain query above stands.
    if (query.offset() > 0 && !query.orderClause().isEmpty() && table.primaryKey.size() == 1) {
        // A page deep in the order: the rows it skips are walked in the pull order's index by
        // their keys alone, and only the page's own rows are read whole, by key (an array, which
        // the planner looks up in the key's index rather than hashing the whole table against).
        const QByteArray key = quoteIdent(table.name) + '.' + quoteIdent(table.primaryKey.front());
        // Filters, limit and offset stay in the inner query, which settles the page. With limit 50
        // and offset 1000, the outer one reads at most 50 whole rows. It repeats the order because
        // a lookup by key returns rows in no set order.
        pageRows = "select " + query.selectList() + " from public." + quoteIdent(table.name) + " where " + key
            + " = any(array(select " + key + ' ' + source + ' ' + query.orderClause() + page + ")) "
            + query.orderClause();
    }
    // The count covers the page, not the table. It travels with the JSON text so that the reply
    // can check the number of rows without parsing it.
    const QByteArray sql = "select count(*)::int, " + body + " from (" + pageRows + ") _r";
    PgResult result;
    std::optional<qint64> total;
    // Page and total run inside one call, so both see the rows the same role and claims may see.
    runAsCaller(_context.db, role, claims, [&] {
        result = _context.db.exec(sql, params.values());
        // The total uses the same filters but no limit. It costs a second statement, so it is run
        // only when the Prefer header asked for it.
        if (prefs.countExact)
            total = _context.db.exec("select count(*) " + source, params.values()).text(0, 0).toLongLong();
        return true;
    });
    const int rows = result.text(0, 0).toInt();
    if (total && query.offset() > 0 && query.offset() >= *total && *total > 0)
        throw RestError(416, u"PGRST103"_s, u"Requested range not satisfiable"_s,
            u"An offset of %1 was requested, but there are only %2 rows."_s.arg(query.offset()).arg(*total));
    if (object && rows != 1)
        throw singleObjectError(rows);
    // Partial content means the counted total exceeds this page: 10 rows of 57 give 206, and so
    // does a last page of 7. Without a count the reply stays at 200.
    const int status = total && rows < *total ? 206 : 200;
    HttpReply reply = HttpReply::json(status, result.value(0, 1).value_or(object ? "null" : "[]"));
    if (object)
        reply.setHeader("Content-Type", QByteArray(kObjectMime) + "; charset=utf-8");
    // The range comes from the query and not from the body, so it has to be right for HEAD as
    // well.
    reply.setHeader("Content-Range", contentRange(query.offset(), rows, total));
    if (headOnly)
        reply.body.clear();
    return reply;
}

static WriteOutcome runWrite(PgConnection &db, const QByteArray &sql, const SqlParams &params,
    const QByteArray &role, const QJsonObject &claims, bool object)
{
    WriteOutcome outcome;
    // A one-row answer over any other number of rows writes nothing.
    runAsCaller(db, role, claims, [&] {
        // The outcome is kept even when the callback then returns false, because the error thrown
        // below reports its row count.
        outcome = readOutcome(db.exec(sql, params.values()));
        return !object || outcome.rows == 1;
    });
    // Thrown only after runAsCaller has returned, so the transaction is already settled by then.
    if (object && outcome.rows != 1)
        throw singleObjectError(outcome.rows);
    return outcome;
}

HttpReply RestApi::insert(const SchemaCatalog::Table &table, const HttpRequestView &request,
    const QByteArray &role, const QJsonObject &claims)
{
    const RestQuery query = RestQuery::parse(table, request);
    const Preferences prefs = Preferences::parse(request.header("Prefer"));
    const QJsonDocument document = jsonBody(request, true);
    // A single object is wrapped into an array of one, so that everything below handles one form
    // of input.
    const QJsonArray rows = document.isArray() ? document.array() : QJsonArray { document.object() };
    const auto columns = bodyColumns(table, rows, request);
    const bool object = wantsObject(request);
    // Covers "[]" as well as "[{}]", where there are rows but no columns. No statement is run: the
    // answer is 201 with an empty array, or 406 if an object was asked for.
    if (rows.isEmpty() || columns.isEmpty()) {
        if (object)
            throw singleObjectError(0);
        return writeReply(WriteOutcome { 0, 0, "[]", "null" }, prefs, object, 201);
    }

    // The columns that decide whether a row already exists: those named by on_conflict, else the
    // primary key. Names from the request are checked against the table, as they end up in the
    // SQL.
    QList<const SchemaCatalog::Column *> conflictColumns;
    if (const auto onConflict = request.queryValue(u"on_conflict"_s)) {
        for (const QString &name : onConflict->split(u',')) {
            const auto *column = table.column(name.trimmed());
            if (!column)
                throw RestError(
                    400, u"42703"_s, u"column %1.%2 does not exist"_s.arg(table.name, name.trimmed()));
            conflictColumns.append(column);
        }
    } else {
        for (const QString &name : table.primaryKey)
            conflictColumns.append(table.column(name));
    }

    SqlParams params;
    // The whole body is bound as one parameter and unpacked by the server, so the SQL does not
    // grow with the number of rows. What add returns is the text that stands for the value in the
    // statement.
    const QByteArray body = params.add(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    QByteArray sql = "with _w as (insert into public." + quoteIdent(table.name) + " (" + columnNames(columns)
        + ") select " + columnNames(columns) + " from json_to_recordset(" + body + "::json) as _b("
        + recordDefinition(columns) + ")";
    // Without a resolution, or with no key to compare, this stays a plain insert: a duplicate key
    // then raises 23505, which is answered with 409.
    if (prefs.resolution == u"merge-duplicates"_s && !conflictColumns.isEmpty()) {
        QList<QByteArray> sets;
        // Only columns named by the request are overwritten. With id and name sent for an existing
        // row, its other columns keep their values.
        for (const auto *column : columns)
            sets.append(quoteIdent(column->name) + " = excluded." + quoteIdent(column->name));
        sql += " on conflict (" + columnNames(conflictColumns) + ") do update set " + sets.join(", ");
    } else if (prefs.resolution == u"ignore-duplicates"_s && !conflictColumns.isEmpty()) {
        // Rows skipped this way are not returned by the statement, so they count neither as rows
        // nor as inserted and are absent from the answer.
        sql += " on conflict (" + columnNames(conflictColumns) + ") do nothing";
    }
    // In a row just inserted xmax is 0, while a row updated through the conflict branch carries
    // the id of the transaction that locked it. This tells the two apart without a second query.
    sql += " returning *, (xmax = 0) as _inserted) " + outcomeSelect(query.selectList());

    const WriteOutcome outcome = runWrite(_context.db, sql, params, role, claims, object);
    // Three rows merged into existing ones, with none inserted, give 200; if at least one is new,
    // the answer is 201. When duplicates were ignored and no row came back, it is 201 too, as it
    // is without a resolution.
    const int status = prefs.resolution.isEmpty() || outcome.inserted > 0 || outcome.rows == 0 ? 201 : 200;
    HttpReply reply = writeReply(outcome, prefs, object, status);
    reply.setHeader("Content-Range", "*/*");
    return reply;
}

HttpReply RestApi::update(const SchemaCatalog::Table &table, const HttpRequestView &request,
    const QByteArray &role, const QJsonObject &claims)
{
    const RestQuery query = RestQuery::parse(table, request);
    const Preferences prefs = Preferences::parse(request.header("Prefer"));
    // An array is refused here: an update takes one object, whose values go to each row the
    // filters match.
    const QJsonDocument document = jsonBody(request, false);
    // Checked before any SQL is built, so a request without filters cannot reach the database.
    if (!query.hasFilters())
        throw unfilteredWrite("UPDATE");
    const auto columns = bodyColumns(table, QJsonArray { document.object() }, request);
    const bool object = wantsObject(request);
    // An empty object names nothing to set. As "update ... set" with an empty list is not valid
    // SQL, the reply is made without a statement.
    if (columns.isEmpty()) {
        if (object)
            throw singleObjectError(0);
        return writeReply(WriteOutcome { 0, 0, "[]", "null" }, prefs, object, 204);
    }

    SqlParams params;
    // The body is added first and the filter values follow in whereClause. Both share one list,
    // which must be complete before the statement is run.
    const QByteArray body = params.add(document.toJson(QJsonDocument::Compact));
    QList<QByteArray> sets;
    // The new values come from the record _b unpacked from the body. A column listed in the
    // columns parameter but absent from the body is therefore set to NULL.
    for (const auto *column : columns)
        sets.append(quoteIdent(column->name) + " = _b." + quoteIdent(column->name));
    const QByteArray where = query.whereClause(params);
    // Returning the table's own columns rather than a bare star matters, because the star would
    // also bring in those of _b under the same names. The constant _inserted is there because
    // outcomeSelect counts it.
    const QByteArray sql = "with _w as (update public." + quoteIdent(table.name) + " set " + sets.join(", ")
        + " from json_to_record(" + body + "::json) as _b(" + recordDefinition(columns) + ") " + where
        + " returning " + quoteIdent(table.name) + ".*, false as _inserted) "
        + outcomeSelect(query.selectList());
    const WriteOutcome outcome = runWrite(_context.db, sql, params, role, claims, object);
    HttpReply reply = writeReply(outcome, prefs, object, prefs.returnKind == u"representation"_s ? 200 : 204);
    reply.setHeader("Content-Range",
        outcome.rows ? QByteArray("0-" + QByteArray::number(outcome.rows - 1) + "/*") : QByteArray("*/*"));
    return reply;
}

// An empty body means a call without arguments. The function is looked up by its name together
// with the argument names sent, so a misspelt argument can end in the 404 below.
HttpReply RestApi::call(
    const QString &name, const HttpRequestView &request, const QByteArray &role, const QJsonObject &claims)
{
    QJsonObject arguments;
    if (!request.body.trimmed().isEmpty())
        arguments = jsonBody(request, false).object();
    const auto *function = _context.catalog.function(name, arguments.keys());
    if (!function) {
        QStringList keys = arguments.keys();
        throw RestError(404, u"PGRST202"_s,
            u"Could not find the function public.%1(%2) in the schema cache"_s.arg(name, keys.join(u", "_s)),
            u"Searched for the function public.%1 with the given parameter names"_s.arg(name));
    }
    SqlParams params;
    QList<QByteArray> named;
    // Walks the arguments in the order of the function's declaration and passes each by name, so
    // the order of keys in the body does not matter.
    for (qsizetype i = 0; i < function->argumentNames.size(); ++i) {
        const QJsonValue value = arguments.value(function->argumentNames[i]);
        // Stays unset when the argument is missing or JSON null, and is then handed on without a
        // value.
        std::optional<QByteArray> bound;
        // Strings are bound as their bare text, without JSON quotes. A number is written inside an
        // array because QJsonDocument holds only arrays and objects, and the brackets are then cut
        // off: "[12.5]" becomes "12.5". Arrays and objects are bound as compact JSON.
        if (value.isString())
            bound = value.toString().toUtf8();
        else if (value.isBool())
            bound = value.toBool() ? "true" : "false";
        else if (value.isDouble())
            bound = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        else if (value.isArray() || value.isObject())
            bound = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                    : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        // Values are sent as text, so the cast gives each one its declared type.
        named.append(quoteIdent(function->argumentNames[i]) + " => " + params.add(bound)
            + "::" + function->argumentTypes[i].toUtf8());
    }
    const QByteArray invocation = "public." + quoteIdent(function->name) + '(' + named.join(", ") + ')';
    // A set answers an array, one row an object, a scalar its bare JSON value, void nothing.
    QByteArray sql;
    if (function->returnsVoid)
        sql = "select " + invocation;
    else if (function->returnsSet)
        sql = "select coalesce(json_agg(_r), '[]')::text from " + invocation + " _r";
    else if (function->returnsComposite)
        sql = "select (json_agg(_r) -> 0)::text from " + invocation + " _r";
    else
        sql = "select to_json(" + invocation + ")::text";
    PgResult result;
    runAsCaller(_context.db, role, claims, [&] {
        // Shape and parameters are settled by now; an error raised inside the function leaves
        // through here as PgError and is given its status in handle.
        result = _context.db.exec(sql, params.values());
        return true;
    });
    if (function->returnsVoid)
        return HttpReply::empty(204);
    // A scalar that is NULL, or a composite result without a row, arrives as SQL NULL and is
    // answered with the JSON word null. A set without rows has already become "[]" in the query.
    return HttpReply::json(200, result.value(0, 0).value_or("null"));
}

} // namespace tovira::standin
