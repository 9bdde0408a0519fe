/*
 * Turns the bytes of one client socket into requests for an HttpHandler and writes the replies
 * back, one request at a time. Incoming data runs from readAvailable() through process(),
 * parseHead() and startBody() to dispatch(), and respond() leads back to readAvailable() for the
 * next request. _state decides what arriving bytes and a firing timer mean, and one timer serves
 * all the time-outs in turn. A request that is turned down with its body unread goes through
 * refuse(), after which input is only drained until the connection ends.
 */
#include "http_connection.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpSocket>
#include <QUrl>

#include <sys/socket.h>

namespace tovira::standin {

namespace {

// How long a refused client may go on sending before the connection is cut.
constexpr int kDrainMs = 5000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    // A status without a case still gets a phrase, so the status line keeps its three parts.
    default:
        return "Status";
    }
}

// Query pairs decoded as the REST service reads them: a raw "+" is a space.
QList<QPair<QString, QString>> decodeQuery(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    // Splitting comes before percent-decoding, so an encoded "&" or "=" stays part of its key or
    // value. For the same reason "+" is replaced first: "a=1+2&b=%2B&c" gives ("a", "1 2"), ("b",
    // "+") and ("c", "").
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

// The message goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters.
HttpReply plainError(int status, const QByteArray &message)
{
    return HttpReply::json(status, "{\"message\":\"" + message + "\"}");
}

// The characters allowed in a header name; a space is not among them, which also rules out folded
// header lines.
bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpHandler &handler, QObject *parent)
    : QObject(parent)
    , _socket(socket)
    , _handler(handler)
{
    // The connection owns the socket from here on, so both go together.
    _socket->setParent(this);
    // Small writes leave at once, as the hosted service's servers send them: with Nagle's rule
    // the tail of a long answer waited for the client's delayed acknowledgement.
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(_socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    // Deletion is deferred because this runs inside a signal of the socket, which the connection
    // owns. Until then the Closed state makes a late respond() do nothing.
    connect(_socket, &QTcpSocket::disconnected, this, [this] {
        _state = State::Closed;
        _timer.stop();
        deleteLater();
    });
    connect(_socket, &QTcpSocket::bytesWritten, this, [this] {
        // A refused client gets the answer, then the end of our side; what it still sends
        // is read and dropped so that it sees the answer rather than a reset.
        if (_state == State::Draining && _socket->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(_socket->socketDescriptor()), SHUT_WR);
    });
    arm(_handler.limits().idleTimeout * 1000);
}

void HttpConnection::arm(int milliseconds)
{
    // A time of zero or less becomes 1 ms. Starting the timer again replaces the running time-out,
    // so only the latest one counts.
    _timer.start(std::max(1, milliseconds));
}

void HttpConnection::readAvailable()
{
    if (_state == State::Draining) {
        (void)_socket->readAll();
        return;
    }
    if (_state == State::Closed)
        return;
    // While a request is handled, what follows stays in the socket until its answer is out.
    if (_state == State::Handling)
        return;
    if (_state == State::Body) {
        // Only the missing part of the body is taken; bytes after it belong to the next request
        // and stay in the socket. Each arrival restarts the timer, so the limit is on silence and
        // not on the whole transfer.
        const qint64 wanted = _bodyLength - _request.body.size();
        _request.body += _socket->read(wanted);
        arm(_handler.limits().bodyTimeout * 1000);
        if (_request.body.size() == _bodyLength)
            dispatch();
        return;
    }
    // Room for the largest head plus its four closing bytes, which bounds what _buffer can grow
    // to.
    const qint64 room = _handler.limits().maxHeadBytes + 4 - _buffer.size();
    _buffer += _socket->read(std::max<qint64>(room, 1));
    // This runs even if nothing new was read, because _buffer may already hold the next request
    // when respond() calls in.
    process();
}

void HttpConnection::process()
{
    // Blank lines between requests are allowed before a head.
    while (_buffer.startsWith("\r\n"))
        _buffer.remove(0, 2);
    if (_buffer.isEmpty())
        return;
    // The head's clock starts once, at its first bytes, and later pieces do not extend it. A
    // client sending a byte now and then still runs into headTimeout.
    if (_state == State::Idle) {
        _state = State::Head;
        arm(_handler.limits().headTimeout * 1000);
    }
    const qsizetype end = _buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (_buffer.size() > _handler.limits().maxHeadBytes)
            refuse(plainError(431, "Request head too large"));
        return;
    }
    if (end > _handler.limits().maxHeadBytes) {
        refuse(plainError(431, "Request head too large"));
        return;
    }
    const QByteArray head = _buffer.left(end);
    // Whatever follows the blank line stays in _buffer as the start of the body or of the next
    // request.
    _buffer.remove(0, end + 4);
    if (!parseHead(head))
        return;
    startBody();
}

// Fills _request, _bodyLength, _keepAlive and _headOnly from the head. On false the refusal has
// already been sent, so the caller must just return.
bool HttpConnection::parseHead(const QByteArray &head)
{
    _request = HttpRequestView();
    _bodyLength = 0;
    if (head.contains('\0')) {
        refuse(plainError(400, "Bad request"));
        return false;
    }
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Three parts with another version give 505, any other count gives 400. Two spaces in a row
    // make an empty fourth part and so a 400.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        refuse(plainError(requestLine.size() == 3 ? 505 : 400, "Bad request line"));
        return false;
    }
    _request.method = requestLine[0];
    QByteArray target = requestLine[1];
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype pathStart = target.indexOf('/', target.indexOf("//") + 2);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    if (!target.startsWith('/')) {
        refuse(plainError(400, "Bad request target"));
        return false;
    }
    // The query is cut off before decoding, so "%3F" in the path does not start one.
    const qsizetype question = target.indexOf('?');
    _request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    _request.query = decodeQuery(question < 0 ? QByteArray() : target.mid(question + 1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon < 0 ? QByteArray() : line.left(colon);
        // A line without a colon has an empty name and is refused here. One "\r" was removed as
        // the line end, so a remaining one is a stray.
        if (name.isEmpty() || !std::all_of(name.begin(), name.end(), isTokenChar) || line.contains('\r')) {
            refuse(plainError(400, "Bad header line"));
            return false;
        }
        _request.headers.append({ name, line.mid(colon + 1).trimmed() });
    }

    const QByteArray connection = _request.header("Connection").toLower();
    // HTTP/1.0 closes unless the client asks to keep the connection; later 1.x versions keep it
    // unless the client asks to close.
    _keepAlive
        = requestLine[2] == "HTTP/1.0" ? connection.contains("keep-alive") : !connection.contains("close");
    _headOnly = _request.method == "HEAD";

    // Bodies are measured by Content-Length alone, so a chunked one has no length to read up to
    // and gets 411.
    const QByteArray encoding = _request.header("Transfer-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        refuse(plainError(411, "A Content-Length is required"));
        return false;
    }
    const QByteArray length = _request.header("Content-Length").trimmed();
    if (!length.isEmpty()) {
        // Digits only, one value, and short enough to hold: anything else is refused.
        const bool digits = length.size() <= 18
            && std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) {
            refuse(plainError(400, "Bad Content-Length"));
            return false;
        }
        _bodyLength = length.toLongLong();
    }
    return true;
}

void HttpConnection::startBody()
{
    const HttpHandler::Admission admission = _handler.admit(_request);
    if (admission.refusal) {
        // With no body announced the connection stays usable; otherwise the body is not read.
        if (_bodyLength == 0) {
            // respond() answers only in the Handling state. It may also start on the next request
            // before it returns, so nothing here may touch the members afterwards.
            _state = State::Handling;
            respond(*admission.refusal);
        } else {
            refuse(*admission.refusal);
        }
        return;
    }
    // Checked before the reserve below, so an announced length cannot claim more memory than the
    // admission allows.
    if (_bodyLength > admission.bodyLimit) {
        HttpReply tooLarge = HttpReply::json(413, admission.limitBody);
        tooLarge.setHeader("Content-Type", admission.limitType);
        refuse(tooLarge);
        return;
    }
    if (_bodyLength > 0 && _request.header("Expect").toLower().contains("100-continue"))
        _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    _state = State::Body;
    // Part of the body may have come in with the head. With a length of 10 and 4 bytes in _buffer,
    // those 4 move over and 6 are still to be read; with a length of 0 the request is dispatched
    // at once.
    const qint64 fromBuffer = std::min<qint64>(_bodyLength, _buffer.size());
    _request.body = _buffer.left(fromBuffer);
    _request.body.reserve(_bodyLength);
    _buffer.remove(0, fromBuffer);
    arm(_handler.limits().bodyTimeout * 1000);
    if (_request.body.size() == _bodyLength)
        dispatch();
    else if (_socket->bytesAvailable() > 0)
        readAvailable();
}

void HttpConnection::dispatch()
{
    _state = State::Handling;
    // No time-out runs while the handler works. It gets _request by reference and respond() resets
    // that, so whatever it needs after answering must be copied.
    _timer.stop();
    _handler.handle(this, _request);
}

void HttpConnection::respond(const HttpReply &reply)
{
    if (_state != State::Handling)
        return;
    // With close set, send() also moves to Closed and disconnects, so there is no next request to
    // prepare for.
    send(reply, _headOnly, !_keepAlive);
    if (!_keepAlive)
        return;
    _state = State::Idle;
    _request = HttpRequestView();
    arm(_handler.limits().idleTimeout * 1000);
    // A request sent before this answer (pipelining) is taken up now.
    readAvailable();
}

void HttpConnection::send(const HttpReply &reply, bool headOnly, bool close)
{
    QByteArray out
        = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // As the hosted backend does: clients learn the server's clock from it.
    out += "Date: "
        + QLocale::c()
              .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
              .toLatin1()
        + "\r\n";
    // These two statuses have no body, so no length is announced.
    if (reply.status != 204 && reply.status != 304)
        out += "Content-Length: " + QByteArray::number(headOnly ? 0 : reply.body.size()) + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    _socket->write(out);
    if (!headOnly && !reply.body.isEmpty())
        _socket->write(reply.body);
    // While draining, the socket must stay open for reading; refuse() and the bytesWritten handler
    // end only the sending side.
    if (close && _state != State::Draining) {
        _state = State::Closed;
        _timer.stop();
        _socket->disconnectFromHost();
    }
}

void HttpConnection::refuse(const HttpReply &reply)
{
    // Draining is set before send(), which would otherwise disconnect at once.
    _state = State::Draining;
    _buffer.clear();
    send(reply, false, true);
    arm(kDrainMs);
    // If nothing is left to write, no later bytesWritten signal can be counted on to end the
    // sending side.
    if (_socket->bytesToWrite() == 0)
        ::shutdown(static_cast<int>(_socket->socketDescriptor()), SHUT_WR);
}

void HttpConnection::writeRawAndClose(const QByteArray &bytes)
{
    if (_state != State::Handling)
        return;
    // Closed comes first, so a later respond() for the same request is ignored.
    _state = State::Closed;
    _socket->write(bytes);
    _socket->flush();
    _socket->disconnectFromHost();
}

void HttpConnection::timedOut()
{
    switch (_state) {
    // No request has begun, so there is nothing to answer and the connection just closes.
    case State::Idle:
        close();
        break;
    case State::Head:
        refuse(plainError(408, "Request timed out"));
        break;
    case State::Body:
        refuse(plainError(408, "Request timed out"));
        break;
    case State::Draining:
        // The client has had kDrainMs to finish, so the connection is cut without waiting further.
        _socket->abort();
        break;
    case State::Handling:
    case State::Closed:
        break;
    }
}

void HttpConnection::close()
{
    _state = State::Closed;
    _timer.stop();
    _socket->disconnectFromHost();
}

} // namespace tovira::standin
