#pragma once

#include "platform/supabase/supabase_client.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace tovira::test {

// Answers every request with the bytes it is given and keeps what each request sent.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype headEnd = received->indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    // The whole body too, so that a request's password shows in what it sent.
                    const QByteArray head = received->left(headEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype length = at < 0
                        ? 0
                        : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    if (received->size() < headEnd + 4 + length)
                        return;
                    requests.append(*received);
                    received->clear();
                    socket->write(answer);
                    socket->flush();
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()));
    }
    /// A whole answer with a JSON body.
    static QByteArray jsonAnswer(const QByteArray &body, int status = 200)
    {
        return "HTTP/1.1 " + QByteArray::number(status)
            + " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\n\r\n" + body;
    }
    /// Client options for this server with deadlines that never decide a test.
    static SupabaseClientOptions optionsFor(const QUrl &url)
    {
        using namespace std::chrono_literals;
        SupabaseClientOptions options;
        options.url = url;
        options.anonKey = QStringLiteral("anon-key-of-the-clinic");
        options.requestTimeout = 10s;
        options.authTimeout = 10s;
        options.uploadTimeout = 10s;
        return options;
    }

    QByteArray answer = jsonAnswer("[]");
    QList<QByteArray> requests;

private:
    QTcpServer _server;
};

} // namespace tovira::test
