/*
 * Looks up headers, query values and the bearer token in a parsed request, and builds the replies
 * that go back. The request side only reads the lists it is given, while the json() and empty()
 * builders return a fresh reply that setHeader() can still change. A separate check finds zero
 * characters anywhere in a JSON document.
 */
#include "http_exchange.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tovira::standin {

QByteArray HttpRequestView::header(const QByteArray &name) const
{
    QByteArray joined;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // An empty earlier value adds no separator, so the result never starts with ", " for that
        // reason.
        if (!joined.isEmpty())
            joined += QByteArrayView(", ");
        joined += value;
    }
    return joined;
}

// The first of several equal keys wins. A key given without a value yields an empty string, while
// a missing key yields nullopt.
std::optional<QString> HttpRequestView::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QByteArray HttpRequestView::bearer() const
{
    const QByteArray value = header("Authorization").trimmed();
    // "Bearer " is 7 characters long. A bare "Bearer" has 6 after trimming and gives an empty
    // result, as another scheme does.
    if (value.size() < 7 || value.left(7).compare("Bearer ", Qt::CaseInsensitive) != 0)
        return {};
    return value.mid(7).trimmed();
}

namespace {

// Goes down through arrays and objects, checking keys as well as values.
bool holdsZero(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().contains(QChar(0));
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::any_of(
            array.begin(), array.end(), [](const QJsonValue &item) { return holdsZero(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().contains(QChar(0)) || holdsZero(it.value()))
                return true;
        }
    }
    return false;
}

} // namespace

bool jsonHoldsZero(const QByteArray &json)
{
    // Only an escape can put one into valid JSON; most bodies need no second parse.
    if (!json.contains("\\u0000"))
        return false;
    // The text match alone can mislead: an escaped backslash followed by "u0000" is ordinary text.
    // JSON that does not parse counts as an empty object and gives false.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? holdsZero(document.array()) : holdsZero(document.object());
}

HttpReply HttpReply::json(int status, const QByteArray &body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return reply;
}

HttpReply HttpReply::json(int status, const QJsonObject &body)
{
    return json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpReply HttpReply::empty(int status)
{
    HttpReply reply;
    reply.status = status;
    return reply;
}

void HttpReply::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Replaces the first header of that name in any letter case, so json()'s Content-Type can be
    // overridden without sending two.
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append(qMakePair(name, value));
}

} // namespace tovira::standin
