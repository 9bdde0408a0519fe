#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace tovira::test {

/// A loopback port that passes every connection on to the backend stand-in, and that can be
/// stopped and started again on the same port: stopped, it closes what it holds and nothing
/// listens there (a server that went away, connections refused).
class LoopbackRelay
{
public:
    /// Relays to the stand-in at `target` ("http://supabase.localhost:PORT").
    explicit LoopbackRelay(const QUrl &target)
        : _targetPort(quint16(target.port()))
    {
    }
    ~LoopbackRelay() { stop(); }
    LoopbackRelay(const LoopbackRelay &) = delete;
    LoopbackRelay &operator=(const LoopbackRelay &) = delete;

    /// Listens on IPv4 and IPv6 loopback, on the port of the first start.
    [[nodiscard]] bool start()
    {
        _v4 = listen(QHostAddress::LocalHost, _port);
        if (!_v4)
            return false;
        _port = _v4->serverPort();
        _v6 = listen(QHostAddress::LocalHostIPv6, _port);
        return true;
    }

    /// Closes the ports and every relayed connection.
    void stop()
    {
        _v4.reset();
        _v6.reset();
        for (const QPointer<QTcpSocket> &socket : std::as_const(_sockets)) {
            if (socket)
                socket->abort();
        }
        qDeleteAll(_sockets);
        _sockets.clear();
    }

    /// The address the application is given in place of the stand-in's.
    [[nodiscard]] QUrl url() const
    {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("supabase.localhost"));
        url.setPort(_port);
        return url;
    }

private:
    std::unique_ptr<QTcpServer> listen(const QHostAddress &address, quint16 port)
    {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(address, port))
            return nullptr;
        QTcpServer *raw = server.get();
        QObject::connect(raw, &QTcpServer::newConnection, raw, [this, raw] {
            while (QTcpSocket *incoming = raw->nextPendingConnection()) {
                incoming->setParent(nullptr);
                relay(incoming);
            }
        });
        return server;
    }

    void relay(QTcpSocket *incoming)
    {
        auto *outgoing = new QTcpSocket;
        _sockets.append(incoming);
        _sockets.append(outgoing);
        const auto pipe = [](QTcpSocket *from, QTcpSocket *to) {
            QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] {
                if (to->state() == QAbstractSocket::ConnectedState)
                    to->write(from->readAll());
            });
            QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
        };
        pipe(incoming, outgoing);
        pipe(outgoing, incoming);
        // What the client sent before the stand-in's side was up goes once it is.
        QObject::connect(outgoing, &QTcpSocket::connected, incoming,
            [incoming, outgoing] { outgoing->write(incoming->readAll()); });
        QObject::connect(outgoing, &QTcpSocket::errorOccurred, incoming, [incoming] { incoming->abort(); });
        outgoing->connectToHost(QHostAddress::LocalHost, _targetPort);
    }

    quint16 _targetPort;
    quint16 _port = 0;
    std::unique_ptr<QTcpServer> _v4;
    std::unique_ptr<QTcpServer> _v6;
    QList<QPointer<QTcpSocket>> _sockets;
};

} // namespace tovira::test
