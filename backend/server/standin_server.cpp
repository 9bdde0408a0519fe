#include "standin_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcStandin, "tovira.standin")

namespace tovira::standin {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

// Query pairs decoded as the REST service reads them: a raw "+" is a space.
QList<QPair<QString, QString>> decodeQuery(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    for (QByteArray item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        item.replace('+', ' ');
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        pairs.append({ QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value) });
    }
    return pairs;
}

void writeReply(QHttpServerResponder &responder, const HttpReply &reply, bool headOnly)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
    if (reply.status != 204 && reply.status != 304)
        responder.writeHeader("Content-Length", QByteArray::number(headOnly ? 0 : reply.body.size()));
    if (!headOnly && !reply.body.isEmpty())
        responder.writeBody(reply.body);
    else
        responder.writeBody(QByteArray());
}

HttpReply gatewayError(const QString &message, const QString &hint = {})
{
    QJsonObject body { { u"message"_s, message } };
    if (!hint.isEmpty())
        body.insert(u"hint"_s, hint);
    return HttpReply::json(401, body);
}

} // namespace

StandinServer::StandinServer(
    ServiceContext context, bool testControl, QByteArray controlToken, QObject *parent)
    : QAbstractHttpServer(parent)
    , _context(context)
    , _auth(context)
    , _rest(context)
    , _storage(context)
    , _control(context, testControl, std::move(controlToken))
{
}

bool StandinServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpRequestView view;
    view.method = methodName(request.method());
    view.path = request.url().path(QUrl::FullyDecoded);
    view.query = decodeQuery(request.url().query(QUrl::FullyEncoded).toLatin1());
    view.body = request.body();
    view.headers = request.headers();

    if (!view.path.startsWith(u"/_standin/"_s)) {
        if (const auto fault = _control.takeFault(view)) {
            switch (fault->kind) {
            case TestControl::Fault::Kind::Hang:
                return true; // the client waits until it gives up
            case TestControl::Fault::Kind::Drop: {
                // Stands for a connection lost after the backend did the work.
                if (fault->executed) {
                    try {
                        (void)dispatch(view);
                    } catch (const std::exception &error) {
                        qCWarning(lcStandin) << "failure before a dropped answer" << error.what();
                    }
                }
                QPointer<QTcpSocket> guarded(socket);
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                              "4096\r\n\r\n[{\"id\":");
                socket->flush();
                if (guarded)
                    guarded->disconnectFromHost();
                return true;
            }
            case TestControl::Fault::Kind::Status: {
                HttpReply reply = HttpReply::json(fault->status, fault->body);
                auto responder = makeResponder(request, socket);
                writeReply(responder, reply, false);
                return true;
            }
            }
        }
    }

    HttpReply reply;
    try {
        reply = dispatch(view);
    } catch (const PgError &error) {
        qCWarning(lcStandin) << "database failure" << error.sqlState;
        reply = HttpReply::json(503, QJsonObject { { u"message"_s, u"Database unavailable"_s } });
    } catch (const std::exception &error) {
        qCWarning(lcStandin) << "unexpected failure" << error.what();
        reply = HttpReply::json(500, QJsonObject { { u"message"_s, u"Internal error"_s } });
    }
    auto responder = makeResponder(request, socket);
    writeReply(responder, reply, view.method == "HEAD");
    return true;
}

void StandinServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto responder = makeResponder(request, socket);
    writeReply(responder, HttpReply::json(404, QJsonObject { { u"message"_s, u"Not Found"_s } }), false);
}

HttpReply StandinServer::dispatch(const HttpRequestView &request)
{
    if (request.path.startsWith(u"/_standin/"_s))
        return _control.handle(request, request.path.mid(10));
    if (request.path.startsWith(u"/storage/v1/"_s))
        return _storage.handle(request, request.path.mid(12));
    const bool auth = request.path.startsWith(u"/auth/v1/"_s);
    const bool rest = request.path.startsWith(u"/rest/v1/"_s);
    if (!auth && !rest)
        return HttpReply::json(
            404, QJsonObject { { u"message"_s, u"no Route matched with those values"_s } });
    QJsonObject keyClaims;
    if (auto refusal = checkApiKey(request, keyClaims))
        return *refusal;
    if (auth)
        return _auth.handle(request, request.path.mid(9));
    return this->rest(request, keyClaims);
}

std::optional<HttpReply> StandinServer::checkApiKey(const HttpRequestView &request, QJsonObject &keyClaims)
{
    QByteArray key = request.header("apikey").trimmed();
    if (key.isEmpty())
        key = request.queryValue(u"apikey"_s).value_or(QString()).toUtf8();
    if (key.isEmpty())
        return gatewayError(u"No API key found in request"_s);
    const Jwt::Verified verified = _context.jwt.verify(key);
    const QString role = verified.claims.value(u"role"_s).toString();
    if (verified.problem != Jwt::Problem::None || (role != u"anon"_s && role != u"service_role"_s))
        return gatewayError(
            u"Invalid API key"_s, u"Double check your Supabase `anon` or `service_role` API key."_s);
    keyClaims = verified.claims;
    return std::nullopt;
}

HttpReply StandinServer::rest(const HttpRequestView &request, const QJsonObject &keyClaims)
{
    QJsonObject claims = keyClaims;
    const QByteArray bearer = request.bearer();
    if (!bearer.isEmpty()) {
        const Jwt::Verified verified = _context.jwt.verify(bearer);
        if (verified.problem == Jwt::Problem::Expired || verified.problem == Jwt::Problem::NotYetValid)
            return RestApi::errorReply(RestError(401, u"PGRST303"_s, verified.text));
        if (verified.problem != Jwt::Problem::None)
            return RestApi::errorReply(RestError(401, u"PGRST301"_s, verified.text));
        claims = verified.claims;
    }
    const QString role = claims.value(u"role"_s).toString();
    if (role != u"anon"_s && role != u"authenticated"_s && role != u"service_role"_s)
        return RestApi::errorReply(RestError(401, u"22023"_s, u"role \"%1\" does not exist"_s.arg(role)));
    return _rest.handle(request, request.path.mid(9), role.toUtf8(), claims);
}

} // namespace tovira::standin
