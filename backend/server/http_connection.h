#pragma once

#include "http_exchange.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <optional>

class QTcpSocket;

namespace tovira::standin {

class HttpConnection;

/// What a connection asks of the server: whether the head alone already settles the answer
/// (a missing key, a body above the limit), and what to do with a complete request.
class HttpHandler
{
public:
    struct Admission
    {
        std::optional<HttpReply> refusal;
        qint64 bodyLimit = 0;
        QByteArray limitBody; ///< the answer's body when the announced body is over the limit
        QByteArray limitType = "application/json; charset=utf-8";
    };

    virtual ~HttpHandler() = default;
    [[nodiscard]] virtual const HttpLimits &limits() const = 0;
    virtual Admission admit(const HttpRequestView &head) = 0;
    /// Answers later through `connection->respond`, possibly from a queued call.
    virtual void handle(HttpConnection *connection, const HttpRequestView &request) = 0;
};

/// One client connection speaking HTTP/1.1 with keep-alive. The head is read and judged
/// before any of the body, the body is read only up to the announced length within the
/// limit, and a connection that stops sending is closed after its time-out.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, HttpHandler &handler, QObject *parent = nullptr);

    /// The answer to the request being handled; ignored when none is.
    void respond(const HttpReply &reply);
    /// Writes `bytes` as they are and closes: a connection lost in the middle of an answer.
    void writeRawAndClose(const QByteArray &bytes);

private:
    enum class State { Idle, Head, Body, Handling, Draining, Closed };

    void readAvailable();
    void process();
    bool parseHead(const QByteArray &head);
    void startBody();
    void dispatch();
    void send(const HttpReply &reply, bool headOnly, bool close);
    /// Answers before the body was read: the rest of it is discarded, never kept.
    void refuse(const HttpReply &reply);
    void arm(int milliseconds);
    void timedOut();
    void close();

    QTcpSocket *_socket;
    HttpHandler &_handler;
    State _state = State::Idle;
    QByteArray _buffer;
    QTimer _timer;
    HttpRequestView _request;
    qint64 _bodyLength = 0;
    bool _keepAlive = true;
    bool _headOnly = false;
};

} // namespace tovira::standin
