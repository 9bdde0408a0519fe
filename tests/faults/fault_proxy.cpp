/*
 * Stands between the driver and the backend as a local HTTP proxy and spoils chosen exchanges.
 * Servers, relays and sockets live on the proxy's own thread under one root object, and the public
 * methods that touch them hop there and wait. Each accepted connection gets a Relay with its own
 * upstream connection, which passes one whole request, asks choose() for its fault, and applies it
 * before sending, or once the whole answer is in. The plan and its random generator are shared
 * with the test's thread under a mutex.
 */
#include "fault_proxy.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {

namespace {

/// A whole error answer as the backend's REST layer gives one.
QByteArray serverError(int status, const QByteArray &reason)
{
    // The body is built first so that Content-Length can be exact: the client then reads a
    // complete answer and can go on using the connection.
    const QByteArray body
        = R"({"code":"XX000","details":null,"hint":null,"message":"injected )" + reason + R"("})";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;
}

/// The length of a complete HTTP message at the start of `buffer` (head and Content-Length
/// body), or none while it is incomplete.
std::optional<qsizetype> messageLength(const QByteArray &buffer, qsizetype *headLength = nullptr)
{
    // A head of 120 bytes with a Content-Length of 50 gives 170, and none while 169 bytes are
    // there. Without that header the message is taken to end with its head.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    const qsizetype head = end + 4;
    qsizetype body = 0;
    for (const QByteArray &line : buffer.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            body = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (headLength)
        *headLength = head;
    if (buffer.size() < head + body)
        return std::nullopt;
    return head + body;
}

/// One client connection and its upstream connection, exchange after exchange.
class Relay : public QObject
{
public:
    Relay(FaultProxy &proxy, QTcpSocket *client, quint16 upstreamPort, QObject *parent)
        : QObject(parent)
        , _proxy(proxy)
        , _client(client)
        , _upstream(new QTcpSocket(this))
    {
        // The socket came as a child of its server; as a child of the relay it is destroyed
        // together with it.
        _client->setParent(this);
        connect(_client, &QTcpSocket::readyRead, this, &Relay::fromClient);
        connect(_client, &QTcpSocket::disconnected, this, &Relay::end);
        connect(_upstream, &QTcpSocket::readyRead, this, &Relay::fromUpstream);
        connect(_upstream, &QTcpSocket::disconnected, this, &Relay::end);
        connect(_upstream, &QTcpSocket::errorOccurred, this, &Relay::end);
        // A request can arrive before the upstream connection stands. It waits in `_request`, and
        // this signal takes it up.
        connect(_upstream, &QTcpSocket::connected, this, &Relay::fromClient);
        _upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
    }

    void end()
    {
        // Aborting a connected socket emits disconnected, which leads back here, so the flag is
        // set before the aborts. deleteLater() is used because this often runs inside a signal of
        // the relay's own sockets.
        if (_ended)
            return;
        _ended = true;
        _client->abort();
        _upstream->abort();
        deleteLater();
    }

private:
    void fromClient()
    {
        // Bytes are collected even when nothing can be forwarded yet. One exchange runs at a time,
        // so `_fault` always belongs to the answer being awaited, and later requests stay in the
        // buffer.
        _request += _client->readAll();
        if (_ended || _waitingForAnswer || _upstream->state() != QAbstractSocket::ConnectedState)
            return;
        const auto length = messageLength(_request);
        if (!length)
            return;
        const QByteArray request = _request.left(*length);
        _request.remove(0, *length);
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray method = line.value(0);
        const QByteArray target = line.value(1);
        _fault = _proxy.choose(method, target);
        if (_fault == Fault::Refuse) {
            end();
            return;
        }
        if (_fault == Fault::Unavailable) {
            _client->write(serverError(503, "Service Unavailable"));
            // The backend never sees this request. The call takes up a further request already
            // buffered, for which no new readyRead may come.
            fromClient();
            return;
        }
        _waitingForAnswer = true;
        _upstream->write(request);
    }

    void fromUpstream()
    {
        _answer += _upstream->readAll();
        qsizetype head = 0;
        const auto length = messageLength(_answer, &head);
        if (!length || !_waitingForAnswer)
            return;
        const QByteArray answer = _answer.left(*length);
        _answer.remove(0, *length);
        _waitingForAnswer = false;
        switch (_fault) {
        // By now the backend has answered in full, so the client loses the connection without
        // knowing that its request was carried out.
        case Fault::LoseAnswer:
            end();
            return;
        case Fault::HeadOnly:
            _client->write(answer.left(head));
            closeAfterWrite();
            return;
        case Fault::Truncate:
            // With a head of 200 bytes and a body of 100, 250 bytes are sent, while the head still
            // promises the whole body.
            _client->write(answer.left(head + (*length - head) / 2));
            closeAfterWrite();
            return;
        case Fault::ErrorAfterStore:
            // "HTTP/1.1 201 ...": the backend did store what it was sent.
            if (answer.mid(9, 1) == "2")
                _proxy.failingStored();
            _client->write(serverError(500, "Internal Server Error"));
            fromClient();
            return;
        case Fault::Hold: {
            _proxy.holdingAnswer();
            QPointer<Relay> self(this);
            // The timer is bound to the relay, so it does not fire once the relay is destroyed;
            // the flag covers the time between end() and that deletion.
            QTimer::singleShot(_proxy.holdMs(), this, [self, answer] {
                if (self && !self->_ended) {
                    self->_client->write(answer);
                    self->fromClient();
                }
            });
            return;
        }
        default:
            _client->write(answer);
            fromClient();
        }
    }

    void closeAfterWrite()
    {
        // Flushed first because aborting the upstream runs end() through its disconnected signal,
        // which aborts the client too and would discard bytes still in Qt's buffer.
        _client->flush();
        _client->disconnectFromHost();
        _upstream->abort();
    }

    FaultProxy &_proxy;
    QTcpSocket *_client;
    QTcpSocket *_upstream;
    QByteArray _request;
    QByteArray _answer;
    Fault _fault = Fault::None;
    bool _waitingForAnswer = false;
    bool _ended = false;
};

} // namespace

FaultProxy::FaultProxy(quint16 upstreamPort)
    : _upstream(upstreamPort)
{
    _thread.start();
    _root = new QObject;
    _root->moveToThread(&_thread);
    // The servers must be created on the thread that will serve them. Blocking until that is done
    // means the port is set when the constructor returns.
    QMetaObject::invokeMethod(
        _root,
        [this] {
            auto *v4 = new QTcpServer(_root);
            auto *v6 = new QTcpServer(_root);
            v4->listen(QHostAddress::LocalHost, 0);
            // *.localhost names resolve to ::1 first: the same port answers there too.
            v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort());
            _port = v4->serverPort();
            for (QTcpServer *server : { v4, v6 })
                QObject::connect(server, &QTcpServer::newConnection, _root, [this, server] {
                    while (QTcpSocket *client = server->nextPendingConnection())
                        new Relay(*this, client, _upstream, _root);
                });
        },
        Qt::BlockingQueuedConnection);
}

FaultProxy::~FaultProxy()
{
    // Sockets and timers have to be destroyed on their own thread, and before its event loop
    // stops. The blocking call would deadlock if made from the proxy's thread itself.
    QMetaObject::invokeMethod(
        _root, [this] { delete _root; }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

void FaultProxy::setPlan(const FaultPlan &plan)
{
    QMutexLocker lock(&_mutex);
    _plan = plan;
    // Reseeding makes the same plan draw the same sequence again, as long as the requests come in
    // the same order.
    _random.seed(plan.seed);
}

int FaultProxy::holdMs() const
{
    QMutexLocker lock(&_mutex);
    return _plan.holdMs;
}

Fault FaultProxy::choose(const QByteArray &method, const QByteArray &path)
{
    ++_exchanges;
    if (path.startsWith("/auth/v1/token") && path.contains("grant_type=refresh_token"))
        ++_refreshes;
    QMutexLocker lock(&_mutex);
    // Requests outside the REST path, token refreshes among them, are counted but pass untouched
    // and use up no random draw.
    if (!path.startsWith("/rest/v1/") || (_plan.pullsOnly && method != "GET")
        || (_plan.pushesOnly && method == "GET"))
        return Fault::None;
    // Draws lie from 0 up to but not including 1, so a rate of 0 injects nothing and a rate of 1
    // hits each eligible request.
    if (std::uniform_real_distribution<double>(0, 1)(_random) >= _plan.rate)
        return Fault::None;
    // Without a fixed kind, the draw covers 1 to randomFaultKinds - 1: if that constant were 5,
    // draws of 0 to 3 would give the values 1 to 4.
    const Fault fault = _plan.kind
        ? *_plan.kind
        : Fault(1 + std::uniform_int_distribution<int>(0, randomFaultKinds - 2)(_random));
    ++_injected[int(fault)];
    return fault;
}

qint64 FaultProxy::injectedTotal() const
{
    qint64 total = 0;
    for (const auto &count : _injected)
        total += count.load();
    return total;
}

void FaultProxy::dropConnections()
{
    QMetaObject::invokeMethod(
        _root,
        [this] {
            // end() defers the deletion, so the list of children does not change during the loop.
            // The cast passes over the servers, which share the same parent and go on accepting
            // connections.
            for (QObject *child : _root->children())
                if (auto *relay = dynamic_cast<Relay *>(child))
                    relay->end();
        },
        Qt::BlockingQueuedConnection);
}

} // namespace tovira::faults
