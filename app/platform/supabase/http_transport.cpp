#include "platform/supabase/http_transport.h"

#include "platform/supabase/backend_errors.h"
#include "platform/supabase/backend_log.h"
#include "platform/supabase/json_list_counter.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Q_LOGGING_CATEGORY(lcBackend, "tovira.backend", QtInfoMsg)

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

namespace {

// The errors Qt itself makes of an HTTP error status; those answers are whole answers.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        if (status >= 400)
            return QNetworkReply::UnknownContentError;
        if (status >= 300 || status < 200)
            return QNetworkReply::ProtocolFailure;
        return QNetworkReply::NoError;
    }
}

// Whether the reply failed in transport (closed, reset, cut off) after its status arrived.
bool brokeAfterStatus(QNetworkReply::NetworkError error, int status)
{
    return error != QNetworkReply::NoError && error != errorOfStatus(status);
}

// The body length the head announced, where the body read must have it: not for HEAD or
// bodiless statuses, and not for a compressed body, which Qt hands over decompressed.
std::optional<qsizetype> announcedLength(const HttpRequest &request, const HttpResponse &response)
{
    if (request.method == "HEAD" || response.status == 204 || response.status == 304 || response.status < 200)
        return std::nullopt;
    const QByteArray encoding = response.header("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray length = response.header("Content-Length").trimmed();
    bool ok = false;
    const qlonglong value = length.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return qsizetype(value);
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// Most often a captive portal in front of the network, so it reads as a connection failure.
BackendFailure redirectRefused(int status)
{
    return networkFailure(BackendFailure::NetworkKind::Other,
        u"The server answered with a redirect (HTTP %1), which is not followed."_s.arg(status));
}

} // namespace

ListPastLimit::ListPastLimit(qsizetype limit)
    : BackendFailure(Kind::Rest, u"The server sent more than the %1 items asked for."_s.arg(limit))
    , limit(limit)
{
}

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    // A redirect would carry the token and key, or a re-sent password, to an address nobody
    // checked; an empty answer after it would read as "no rows". It is a failure instead.
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    Q_EMIT requestStarted(request);
    // Only up to the table or bucket: object paths and filters may name a patient.
    qCDebug(lcBackend) << request.method.constData() << request.url.path().section(u'/', 0, 4);

    QPointer<QNetworkReply> reply = _manager.sendCustomRequest(networkRequest, request.method, request.body);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.data(), [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(request.deadline);

    // A list answer is counted as it arrives and cut at the first item past its limit, before
    // the rest of it can reach memory.
    QByteArray counted;
    bool pastLimit = false;
    JsonListCounter counter;
    QObject counting;
    if (request.maxListItems)
        QObject::connect(reply.data(), &QIODevice::readyRead, &counting, [&, reply] {
            const QByteArray piece = reply->readAll();
            counted += piece;
            if (counter.feed(piece) > *request.maxListItems) {
                pastLimit = true;
                reply->abort();
            }
        });

    co_await reply.data();
    deadline.stop();
    if (!reply)
        throw networkFailure(BackendFailure::NetworkKind::Other, u"The request was cancelled."_s);
    reply->deleteLater();
    if (pastLimit)
        throw ListPastLimit(*request.maxListItems);

    if (timedOut) {
        Q_EMIT requestTimedOut();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.deadline).count();
        throw networkFailure(BackendFailure::NetworkKind::Timeout,
            u"Connection timed out: no answer from the server within %1 s."_s.arg(seconds));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw networkFailure(networkKindOf(reply->error()), reply->errorString());
    // A head alone is not an answer: the connection can still break before the whole body is in.
    if (brokeAfterStatus(reply->error(), status.toInt()))
        throw networkFailure(networkKindOf(reply->error()),
            u"The connection broke before the whole answer arrived: %1"_s.arg(reply->errorString()));

    if (isRedirect(status.toInt()))
        throw redirectRefused(status.toInt());

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append({ pair.first, pair.second });
    response.body = request.maxListItems ? counted + reply->readAll() : reply->readAll();
    if (const auto announced = announcedLength(request, response);
        announced && response.body.size() < *announced)
        throw networkFailure(BackendFailure::NetworkKind::Other,
            u"The answer ended after %1 of its %2 bytes."_s.arg(response.body.size()).arg(*announced));
    co_return response;
}

} // namespace tovira
