#pragma once

#include "auth_api.h"
#include "rest_api.h"
#include "service_context.h"
#include "storage_api.h"
#include "test_control.h"

#include <QAbstractHttpServer>
#include <QByteArray>

namespace tovira::standin {

/// Takes every request in one place: the key check of the gateway, then the auth, REST,
/// storage or control service; answers are written at once or, for faults, cut short.
class StandinServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    StandinServer(
        ServiceContext context, bool testControl, QByteArray controlToken, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    HttpReply dispatch(const HttpRequestView &request);
    /// The gateway: a missing or foreign key is refused before any service sees the request.
    std::optional<HttpReply> checkApiKey(const HttpRequestView &request, QJsonObject &keyClaims);
    HttpReply rest(const HttpRequestView &request, const QJsonObject &keyClaims);

    ServiceContext _context;
    AuthApi _auth;
    RestApi _rest;
    StorageApi _storage;
    TestControl _control;
};

} // namespace tovira::standin
