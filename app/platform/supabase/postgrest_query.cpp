/*
 * Builds PostgREST requests from chained calls and converts the answers to CBOR values of the
 * chosen shape. The chained methods only collect parameters, a row limit, a deadline and an answer
 * shape; the methods for reading and writing turn these into an HttpRequest and send it through
 * the client. The sending coroutines work from the client pointer and request passed to them, not
 * from the query's members.
 */
#include "platform/supabase/postgrest_query.h"

#include "platform/supabase/backend_errors.h"
#include "platform/supabase/supabase_client.h"

#include "core/utils/json_reader.h"

#include <QCborArray>
#include <QCborMap>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// PostgREST's own syntax characters stay readable; everything else outside the unreserved set,
// "+" above all, is percent-encoded.
QByteArray encodeQueryPart(const QString &text)
{
    // A value "a+b" goes out as "a%2Bb", because a bare plus in a query may be read back as a
    // space.
    return QUrl::toPercentEncoding(text, ",()*:");
}

} // namespace

// A blank body becomes Null rather than an error here; callers that need a row or a list reject it
// by its type.
QCborValue PostgrestQuery::parseAnswer(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        return QCborValue(QCborValue::Null);
    try {
        return JsonReader::parse(response.body);
    } catch (const JsonParseError &) {
        throw malformedAnswer(
            BackendService::Rest, u"The server sent an unreadable answer."_s, response.status);
    }
}

QCborArray PostgrestQuery::parseRows(const HttpResponse &response)
{
    // An empty body here is an answer cut short, never "no rows": those come as [].
    const QCborValue value = parseAnswer(response);
    if (!value.isArray())
        throw malformedAnswer(
            BackendService::Rest, u"The server did not answer with a list of rows."_s, response.status);
    return value.toArray();
}

namespace {

BackendFailure notOneRow(qsizetype rows, int status)
{
    BackendFailure failure(BackendFailure::Kind::Rest,
        u"JSON object requested, multiple (or no) rows returned"_s, u"PGRST116"_s, status);
    failure.details = u"The result contains %1 rows"_s.arg(rows);
    return failure;
}

} // namespace

QCoro::Task<HttpResponse> PostgrestQuery::sendRaw(QPointer<SupabaseClient> client, HttpRequest request)
{
    // The QPointer turns null when the client is destroyed, so a request on a closed client ends
    // as a network failure instead of a call through a dead pointer.
    if (!client)
        throw networkFailure(BackendFailure::NetworkKind::Other, u"The backend client was closed."_s);
    co_return co_await client->sendAuthorized(BackendService::Rest, std::move(request));
}

QCoro::Task<QCborValue> PostgrestQuery::send(
    QPointer<SupabaseClient> client, HttpRequest request, Answer shape)
{
    const HttpResponse response = co_await sendRaw(std::move(client), std::move(request));
    if (shape == Answer::Single) {
        QCborValue value = parseAnswer(response);
        // The Null of a blank body is no map either, so it fails here as well.
        if (!value.isMap())
            throw malformedAnswer(
                BackendService::Rest, u"The server did not answer with one row."_s, response.status);
        co_return value;
    }
    const QCborArray rows = parseRows(response);
    // The answer is still a list in this shape, so the rows are counted here: none gives Null, one
    // gives that row, and two or more throw with status 406, whatever status the answer itself
    // had.
    if (shape == Answer::MaybeSingle) {
        if (rows.size() > 1)
            throw notOneRow(rows.size(), 406);
        co_return rows.isEmpty() ? QCborValue(QCborValue::Null) : rows.first();
    }
    co_return QCborValue(rows);
}

PostgrestQuery::PostgrestQuery(SupabaseClient *client, QString table)
    : _client(client)
    , _table(std::move(table))
{
}

PostgrestQuery &PostgrestQuery::select(const QString &columns)
{
    _query.append({ u"select"_s, columns });
    return *this;
}

// Column "id" with op "eq" and value "5" becomes id=eq.5. Filters are appended, not replaced, so
// two on the same column are both sent, as a range needs.
PostgrestQuery &PostgrestQuery::filter(const QString &column, QStringView op, const QString &value)
{
    _query.append({ column, op.toString() + u'.' + value });
    return *this;
}

// Descending with nulls last on "name" gives order=name.desc.nullslast; any other nulls setting
// adds no suffix and leaves their place to the server.
PostgrestQuery &PostgrestQuery::order(const QString &column, SortOrder direction, NullsOrder nulls)
{
    QString text = column + (direction == SortOrder::Ascending ? u".asc"_s : u".desc"_s);
    if (nulls == NullsOrder::First)
        text += u".nullsfirst"_s;
    else if (nulls == NullsOrder::Last)
        text += u".nullslast"_s;
    _query.append({ u"order"_s, text });
    return *this;
}

PostgrestQuery &PostgrestQuery::offset(qint64 rows)
{
    _query.append({ u"offset"_s, QString::number(rows) });
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 rows)
{
    _query.append({ u"limit"_s, QString::number(rows) });
    // Kept besides the query parameter so that request() can also cap how many items are read.
    _limit = rows;
    return *this;
}

PostgrestQuery &PostgrestQuery::single()
{
    _answer = Answer::Single;
    return *this;
}

PostgrestQuery &PostgrestQuery::maybeSingle()
{
    _answer = Answer::MaybeSingle;
    return *this;
}

PostgrestQuery &PostgrestQuery::timeout(std::chrono::milliseconds deadline)
{
    _timeout = deadline;
    return *this;
}

// The parts are encoded before they are joined, so an "&" or "=" inside a value cannot split the
// query. Percent-encoded text is pure ASCII, which makes the Latin-1 conversion lossless.
QUrl PostgrestQuery::url() const
{
    QUrl address = _client ? _client->serviceUrl(u"/rest/v1/"_s + _table) : QUrl();
    QByteArray query;
    for (const auto &[key, value] : _query) {
        if (!query.isEmpty())
            query += '&';
        query += encodeQueryPart(key) + '=' + encodeQueryPart(value);
    }
    if (!query.isEmpty())
        address.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return address;
}

HttpRequest PostgrestQuery::request(const QByteArray &method, QByteArray body, const QByteArray &prefer) const
{
    HttpRequest request;
    request.method = method;
    request.url = url();
    // A timeout set on the query wins over the client's requestTimeout.
    if (_client)
        request.deadline = _timeout.value_or(_client->options().requestTimeout);
    // Only Single asks the server for a bare object; MaybeSingle takes a list, which send() then
    // unwraps.
    if (_answer == Answer::Single)
        request.setHeader("Accept", "application/vnd.pgrst.object+json");
    else
        request.setHeader("Accept", "application/json");
    // With limit(50) the transport aborts at the 51st item. MaybeSingle gets no cap, so surplus
    // rows reach the row count in send() and fail there with their number.
    if (_answer == Answer::Rows && _limit)
        request.maxListItems = qsizetype(*_limit);
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer);
    // Tests for null, not empty: get() passes a null array and so sends no Content-Type, while an
    // empty but non-null body still gets one.
    if (!body.isNull()) {
        request.setHeader("Content-Type", "application/json");
        request.body = std::move(body);
    }
    return request;
}

QCoro::Task<QCborValue> PostgrestQuery::get() const
{
    return send(_client, request("GET", {}, {}), _answer);
}

// Returns the response unparsed, so the answer shape is not checked, though it still sets the
// Accept header and the item cap.
QCoro::Task<HttpResponse> PostgrestQuery::getResponse() const
{
    return sendRaw(_client, request("GET", {}, {}));
}

// merge-duplicates updates rows whose key already exists. return=representation makes the server
// send the written rows back; without it the body would be empty and fail the shape check in
// send().
QCoro::Task<QCborValue> PostgrestQuery::upsert(QByteArray bodyJson) const
{
    return send(_client,
        request("POST", std::move(bodyJson), "resolution=merge-duplicates,return=representation"), _answer);
}

QCoro::Task<QCborValue> PostgrestQuery::insert(QByteArray bodyJson) const
{
    return send(_client, request("POST", std::move(bodyJson), "return=representation"), _answer);
}

// The collected filters choose the rows to change, so a query without any addresses the whole
// table.
QCoro::Task<QCborValue> PostgrestQuery::update(QByteArray bodyJson) const
{
    return send(_client, request("PATCH", std::move(bodyJson), "return=representation"), _answer);
}

} // namespace tovira
