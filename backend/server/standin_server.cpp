/*
 * Routes requests by path prefix to the control interface or to the storage, auth and REST
 * services. admit judges a request's head and sets its body limit; handle then answers the
 * request. Control requests are answered directly on the server's own database connection. Others
 * first pass the fault check and then run through dispatch on a worker, whose reply is delivered
 * if the connection still exists.
 */
#include "standin_server.h"

#include "auth_api.h"
#include "rest_api.h"
#include "storage_api.h"
#include "worker_pool.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

HttpReply gatewayError(const QString &message, const QString &hint = {})
{
    QJsonObject body { { u"message"_s, message } };
    if (!hint.isEmpty())
        body.insert(u"hint"_s, hint);
    return HttpReply::json(401, body);
}

HttpReply noRoute()
{
    return HttpReply::json(404, QJsonObject { { u"message"_s, u"no Route matched with those values"_s } });
}

} // namespace

StandinServer::StandinServer(
    ServiceContext context, WorkerPool &workers, bool testControl, QByteArray controlToken, QObject *parent)
    : QObject(parent)
    , _context(context)
    , _workers(workers)
    , _control(context, testControl, std::move(controlToken))
{
}

// Returns the bound port, which matters when port 0 lets the system choose, or 0 on failure. Each
// successful call adds another listener.
quint16 StandinServer::listen(const QHostAddress &address, quint16 port)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        // Several connections may be waiting when the signal is handled, so the loop takes them
        // all.
        while (QTcpSocket *socket = server->nextPendingConnection())
            new HttpConnection(socket, *this, this);
    });
    _listeners.append(server);
    return server->serverPort();
}

// The body limit and the answer for exceeding it are set together so that they agree; storage
// uploads replace both. Claims read here are dropped: dispatch checks the keys again and reads
// them itself. A path without the slash after v1 matches no prefix and is refused.
HttpHandler::Admission StandinServer::admit(const HttpRequestView &head)
{
    Admission admission;
    admission.bodyLimit = kRequestBodyLimit;
    admission.limitBody = QJsonDocument(
        QJsonObject { { u"message"_s, u"Request body larger than %1 bytes"_s.arg(kRequestBodyLimit) } })
                              .toJson(QJsonDocument::Compact);
    const QString &path = head.path;
    if (path.startsWith(u"/_standin/"_s)) {
        admission.refusal = _control.refusal(head);
    } else if (path.startsWith(u"/storage/v1/"_s)) {
        admission.refusal = StorageApi::admit(head, _context.jwt);
        if (StorageApi::isUpload(head)) {
            admission.bodyLimit = kObjectBodyLimit;
            admission.limitBody = StorageApi::tooLargeReply().body;
        }
    } else if (path.startsWith(u"/auth/v1/"_s)) {
        QJsonObject keyClaims;
        admission.refusal = checkApiKey(_context.jwt, head, keyClaims);
    } else if (path.startsWith(u"/rest/v1/"_s)) {
        QJsonObject claims;
        admission.refusal = restCaller(_context.jwt, head, claims);
    } else {
        admission.refusal = noRoute();
    }
    return admission;
}

void StandinServer::handle(HttpConnection *connection, const HttpRequestView &request)
{
    // Handled ahead of takeFault, so a planned fault cannot hit the control interface that sets
    // it.
    if (request.path.startsWith(u"/_standin/"_s)) {
        HttpReply reply;
        try {
            reply = _control.handle(request, request.path.mid(10));
        } catch (const PgError &error) {
            // This connection is reused by later control requests, so a failed one must not leave
            // its transaction open.
            _context.db.rollbackQuietly();
            reply = HttpReply::json(503, QJsonObject { { u"message"_s, error.message } });
        }
        connection->respond(reply);
        return;
    }
    if (const auto fault = _control.takeFault(request)) {
        switch (fault->kind) {
        case TestControl::Fault::Kind::Hang:
            return; // the client waits until it gives up
        case TestControl::Fault::Kind::Drop: {
            // Stands for a connection lost after (with "executed") or before the backend did the work.
            static const QByteArray partial = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                              "Content-Length: 4096\r\n\r\n[{\"id\":";
            // The partial answer promises 4096 bytes and breaks off after a few, so the client
            // sees a cut connection. With "executed" the worker runs the request first and its
            // real reply is discarded: a write may have been committed although the client saw a
            // failure.
            if (!fault->executed) {
                connection->writeRawAndClose(partial);
                return;
            }
            runOnWorker(connection, request,
                [](HttpConnection *c, const HttpReply &) { c->writeRawAndClose(partial); });
            return;
        }
        case TestControl::Fault::Kind::Status:
            connection->respond(HttpReply::json(fault->status, fault->body));
            return;
        }
    }
    runOnWorker(connection, request, [](HttpConnection *c, const HttpReply &reply) { c->respond(reply); });
}

void StandinServer::runOnWorker(HttpConnection *connection, const HttpRequestView &request,
    std::function<void(HttpConnection *, const HttpReply &)> deliver)
{
    // The worker reads its own copy of the settings, which the control interface may change.
    const ServerSettings settings = _context.settings;
    SchemaCatalog *catalog = &_context.catalog;
    Jwt *jwt = &_context.jwt;
    // The connection may be destroyed while the worker is busy; the pointer then turns null and
    // the reply is dropped. The catalog and jwt are shared by pointer, not copied, so they must
    // outlive the job.
    QPointer<HttpConnection> guarded(connection);
    _workers.run(
        connection,
        [settings, catalog, jwt, request](PgConnection &db) {
            // The captured copy is const inside the lambda, while ServiceContext needs a
            // changeable reference. Changes made through it end with this request.
            ServerSettings own = settings;
            return dispatch(ServiceContext { db, *catalog, *jwt, own }, request);
        },
        [guarded, deliver = std::move(deliver)](const HttpReply &reply) {
            if (guarded)
                deliver(guarded, reply);
        });
}

// Uses just the context passed in, so it works on the worker's connection and settings. Each
// service gets the path after its prefix: /rest/v1/orders reaches RestApi as orders.
HttpReply StandinServer::dispatch(ServiceContext context, const HttpRequestView &request)
{
    if (request.path.startsWith(u"/storage/v1/"_s))
        return StorageApi(context).handle(request, request.path.mid(12));
    const bool auth = request.path.startsWith(u"/auth/v1/"_s);
    const bool rest = request.path.startsWith(u"/rest/v1/"_s);
    if (!auth && !rest)
        return noRoute();
    QJsonObject claims;
    if (auth) {
        if (auto refusal = checkApiKey(context.jwt, request, claims))
            return *refusal;
        return AuthApi(context).handle(request, request.path.mid(9));
    }
    if (auto refusal = restCaller(context.jwt, request, claims))
        return *refusal;
    const QByteArray role = claims.value(u"role"_s).toString().toUtf8();
    return RestApi(context).handle(request, request.path.mid(9), role, claims);
}

// Returns nothing if the key is accepted, otherwise the 401 reply; keyClaims is set on success
// alone. The header wins over the query parameter. A valid user token is still refused here, as
// its role is neither anon nor service_role.
std::optional<HttpReply> StandinServer::checkApiKey(
    const Jwt &jwt, const HttpRequestView &request, QJsonObject &keyClaims)
{
    QByteArray key = request.header("apikey").trimmed();
    if (key.isEmpty())
        key = request.queryValue(u"apikey"_s).value_or(QString()).toUtf8();
    if (key.isEmpty())
        return gatewayError(u"No API key found in request"_s);
    const Jwt::Verified verified = jwt.verify(key);
    const QString role = verified.claims.value(u"role"_s).toString();
    if (verified.problem != Jwt::Problem::None || (role != u"anon"_s && role != u"service_role"_s))
        return gatewayError(
            u"Invalid API key"_s, u"Double check your Supabase `anon` or `service_role` API key."_s);
    keyClaims = verified.claims;
    return std::nullopt;
}

// The API key is needed in any case and its claims are the starting point; a bearer token then
// replaces them whole. An anon key alone runs as anon, and with a user's token as authenticated.
// Callers must ignore claims when a reply is returned.
std::optional<HttpReply> StandinServer::restCaller(
    const Jwt &jwt, const HttpRequestView &request, QJsonObject &claims)
{
    if (auto refusal = checkApiKey(jwt, request, claims))
        return refusal;
    const QByteArray bearer = request.bearer();
    if (!bearer.isEmpty()) {
        const Jwt::Verified verified = jwt.verify(bearer);
        // Timing problems get their own code, so a client can tell an expired token from an
        // invalid one.
        if (verified.problem == Jwt::Problem::Expired || verified.problem == Jwt::Problem::NotYetValid)
            return RestApi::errorReply(RestError(401, u"PGRST303"_s, verified.text));
        if (verified.problem != Jwt::Problem::None)
            return RestApi::errorReply(RestError(401, u"PGRST301"_s, verified.text));
        claims = verified.claims;
    }
    // A token without a role gives an empty name and is refused too. The check must stay ahead of
    // RestApi, because runAsCaller writes the role into its SQL as plain text.
    const QString role = claims.value(u"role"_s).toString();
    if (role != u"anon"_s && role != u"authenticated"_s && role != u"service_role"_s)
        return RestApi::errorReply(RestError(401, u"22023"_s, u"role \"%1\" does not exist"_s.arg(role)));
    return std::nullopt;
}

} // namespace tovira::standin
