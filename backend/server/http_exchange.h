#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace tovira::standin {

/// What a handler sees of one request.
struct HttpRequestView
{
    QByteArray method;
    QString path; ///< decoded path, e.g. "/rest/v1/patients"
    QList<QPair<QString, QString>> query; ///< decoded pairs, in order (repeats kept)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    /// Case-insensitive; repeated headers joined by ", ".
    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] std::optional<QString> queryValue(const QString &key) const;
    /// The bearer token of the Authorization header, if any.
    [[nodiscard]] QByteArray bearer() const;
};

/// Whether any text or key of the JSON document holds a zero character, which database text
/// cannot hold (libpq would cut the text short at it).
[[nodiscard]] bool jsonHoldsZero(const QByteArray &json);

/// How long and how large one request may be; see backend/README.md.
struct HttpLimits
{
    qint64 maxHeadBytes = 1024 * 1024;
    // Seconds.
    int idleTimeout = 30; ///< between requests, before any byte of the next one
    int headTimeout = 30; ///< from the first byte of a request to the end of its head
    int bodyTimeout = 30; ///< without any byte of the body arriving
};

/// One answer: status, headers and body.
struct HttpReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpReply json(int status, const QByteArray &body);
    static HttpReply json(int status, const QJsonObject &body);
    static HttpReply empty(int status);
    void setHeader(const QByteArray &name, const QByteArray &value);
};

} // namespace tovira::standin
