#include "platform/supabase/http_transport.h"

#include "platform/supabase/backend_errors.h"
#include "platform/supabase/backend_log.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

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

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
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

    co_await reply.data();
    deadline.stop();
    if (!reply)
        throw networkFailure(BackendFailure::NetworkKind::Other, u"The request was cancelled."_s);
    reply->deleteLater();

    if (timedOut) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(request.deadline).count();
        throw networkFailure(BackendFailure::NetworkKind::Timeout,
            u"Connection timed out: no answer from the server within %1 s."_s.arg(seconds));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw networkFailure(networkKindOf(reply->error()), reply->errorString());

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append({ pair.first, pair.second });
    response.body = reply->readAll();
    co_return response;
}

} // namespace tovira
