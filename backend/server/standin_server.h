#pragma once

#include "http_connection.h"
#include "service_context.h"
#include "test_control.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTcpServer;

namespace tovira::standin {

class WorkerPool;

/// Takes every request in one place. From the head alone it settles what needs no body (the
/// gateway's key check, the caller's token, the size limits); complete requests go to the
/// auth, REST or storage service on a worker with a database connection of its own, so a slow
/// request delays only itself. The test control interface is served on the event loop.
class StandinServer : public QObject, public HttpHandler
{
    Q_OBJECT

public:
    /// `context.db` serves the control interface only; services use the workers' connections.
    StandinServer(ServiceContext context, WorkerPool &workers, bool testControl, QByteArray controlToken,
        QObject *parent = nullptr);

    /// Listens on `address`; answers the port bound, 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);

    [[nodiscard]] const HttpLimits &limits() const override { return _context.settings.http; }
    Admission admit(const HttpRequestView &head) override;
    void handle(HttpConnection *connection, const HttpRequestView &request) override;

    /// The largest bodies taken: an object upload, and every other request.
    static constexpr qint64 kObjectBodyLimit = 25 * 1024 * 1024;
    static constexpr qint64 kRequestBodyLimit = 4 * 1024 * 1024;

private:
    /// Runs one request against `context` (on a worker).
    static HttpReply dispatch(ServiceContext context, const HttpRequestView &request);
    /// The gateway: a missing or foreign key is refused before any service sees the request.
    static std::optional<HttpReply> checkApiKey(
        const Jwt &jwt, const HttpRequestView &request, QJsonObject &keyClaims);
    /// The REST caller's role and claims from the user token or the key, or the refusal.
    static std::optional<HttpReply> restCaller(
        const Jwt &jwt, const HttpRequestView &request, QJsonObject &claims);
    void runOnWorker(HttpConnection *connection, const HttpRequestView &request,
        std::function<void(HttpConnection *, const HttpReply &)> deliver);

    ServiceContext _context;
    WorkerPool &_workers;
    TestControl _control;
    QList<QTcpServer *> _listeners;
};

} // namespace tovira::standin
