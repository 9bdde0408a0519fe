#pragma once

#include "core/errors/backend_failure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace tovira {

/// One HTTP request as the backend client sends it.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// The request is aborted when no complete answer has arrived by then.
    std::chrono::milliseconds deadline { 60'000 };
    /// When set, an answer whose body is a JSON list is read no further than this many items:
    /// the request is aborted at the first item past it and fails with ListPastLimit, so a
    /// server sending more than was asked for costs no more memory than the limit's worth.
    std::optional<qsizetype> maxListItems;

    void setHeader(const QByteArray &name, const QByteArray &value);
};

/// A complete HTTP answer of any status.
struct HttpResponse
{
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The value of a header, matched without regard to case; empty when absent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

/// The failure of a request whose answer listed more than HttpRequest::maxListItems items.
class ListPastLimit : public BackendFailure
{
public:
    explicit ListPastLimit(qsizetype limit);
    qsizetype limit;
};

/// Sends HTTP requests with a deadline each. Throws BackendFailure of kind Network when no
/// whole HTTP answer arrives (no host, refused, TLS, deadline passed, the connection broken
/// after the head, a body shorter than its Content-Length); a redirect (3xx) is refused
/// the same way and never followed; any other HTTP status is an answer.
class HttpTransport : public QObject
{
    Q_OBJECT
public:
    explicit HttpTransport(QObject *parent = nullptr);

    QCoro::Task<HttpResponse> send(HttpRequest request);

Q_SIGNALS:
    /// Emitted as each request leaves (tests count and inspect requests with it; connect
    /// directly, the request is not copied).
    void requestStarted(const tovira::HttpRequest &request);
    /// Emitted when a request is given up at its deadline, no answer having come.
    void requestTimedOut();

private:
    QNetworkAccessManager _manager;
};

} // namespace tovira
