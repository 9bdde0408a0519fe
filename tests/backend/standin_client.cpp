#include "standin_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {

// Names compare without regard to case and the first match wins. An absent header and an empty one
// both give an empty array.
QByteArray Reply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A body that is not a JSON object, such as an empty one, gives an empty object, so looking up a
// key yields an empty string instead of a crash.
QJsonObject Reply::object() const
{
    return QJsonDocument::fromJson(body).object();
}

// An error answer is usually a JSON object and reads as an empty array here, so tests that must
// tell "no rows" from an error also look at the status.
QJsonArray Reply::array() const
{
    return QJsonDocument::fromJson(body).array();
}

StandinClient::StandinClient(StandIn standIn)
    : _standIn(std::move(standIn))
{
}

Reply StandinClient::send(const QByteArray &method, const QString &path, const QByteArray &body,
    const Headers &headers, int timeoutMs)
{
    // Strict parsing does not repair a malformed address, so callers pass paths that are already
    // valid in a URL.
    QNetworkRequest request(QUrl(_standIn.url + path, QUrl::StrictMode));
    // setRawHeader replaces an earlier value of the same name, so the last of several equal names
    // wins.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = _network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Passing the loop as receiver ties the timer to it: when the answer comes first, the loop is
    // destroyed on return and the late timeout is dropped.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    // Either the answer or the timer may have ended the loop; only an unfinished reply means the
    // time ran out.
    if (!reply->isFinished()) {
        reply->abort();
        out.networkError = QNetworkReply::TimeoutError;
    } else {
        // Qt also reports HTTP error statuses as errors, with codes above UnknownNetworkError
        // (99). A 404 arrives as 203 and becomes 0 here, while a refused connection (1) is kept,
        // so HTTP refusals are read from the status.
        out.networkError = reply->error() > QNetworkReply::UnknownNetworkError ? 0 : reply->error();
    }
    // When no HTTP answer came, the attribute is unset and the status is 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.headers = reply->rawHeaderPairs();
    // The network manager owns its replies, so without this they would pile up until the client is
    // destroyed.
    reply->deleteLater();
    return out;
}

Reply StandinClient::rest(const QByteArray &method, const QString &pathAndQuery, const QJsonValue &body,
    const Account *account, const Headers &extra)
{
    // Without an account the anonymous key fills both roles, as the API key and as the bearer
    // token.
    Headers headers { { "apikey", _standIn.anonKey.toUtf8() },
        { "Authorization", "Bearer " + (account ? account->accessToken : _standIn.anonKey).toUtf8() } };
    QByteArray payload;
    // The default body is a JSON null, which sends neither payload nor Content-Type; an empty
    // object still sends "{}".
    if (body.isObject() || body.isArray()) {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        payload = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    }
    // Appended last so that a caller's header overrides the defaults above, given how send handles
    // repeated names.
    headers.append(extra);
    return send(method, pathAndQuery, payload, headers);
}

// Authorised by the control token instead of the API key. The path is relative: "settings" goes to
// /_standin/settings.
Reply StandinClient::control(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    return send(method, u"/_standin/"_s + path, QJsonDocument(body).toJson(QJsonDocument::Compact),
        { { "X-Standin-Control", _standIn.controlToken.toUtf8() }, { "Content-Type", "application/json" } });
}

// The expectations are non-fatal, so one failing case does not hide the rest, and the trace names
// the case at fault.
void expectAnswers(StandinClient &client, const QList<AnswerCase> &cases, int timeoutMs)
{
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = client.send(c.method, c.path, c.body, c.headers, timeoutMs);
        EXPECT_EQ(reply.status, c.status) << reply.body.left(300).constData();
        if (c.field.isEmpty())
            continue;
        const QJsonValue value = reply.object().value(c.field);
        // Whole numbers compare as text, so 429 matches "429", while a fraction reads as "0". An
        // absent key, a null or a boolean reads as an empty string.
        EXPECT_EQ(value.isDouble() ? QString::number(value.toInt()) : value.toString(), c.value)
            << reply.body.left(300).constData();
    }
}

QString StandinClient::uniqueEmail()
{
    return u"user-"_s + QUuid::createUuid().toString(QUuid::Id128) + u"@example.test"_s;
}

// The braces are left out because ids are pasted unencoded into URL paths and filters such as
// id=eq.
QString StandinClient::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Reply StandinClient::signUp(const QString &email, const QString &password, const QJsonObject &data)
{
    const QJsonObject body { { u"email"_s, email }, { u"password"_s, password }, { u"data"_s, data } };
    return send("POST", u"/auth/v1/signup"_s, QJsonDocument(body).toJson(QJsonDocument::Compact),
        { { "apikey", _standIn.anonKey.toUtf8() }, { "Authorization", "Bearer " + _standIn.anonKey.toUtf8() },
            { "Content-Type", "application/json" }, { "X-Supabase-Api-Version", "2024-01-01" } });
}

// The token has to be stored before the profile is read, because that call is made as the new
// account. The sign-up answer is not used for the clinic id; it comes from the profile row.
Account StandinClient::accountFrom(const Reply &reply, const QString &email, const QString &password)
{
    // ASSERT would need a function returning void. A failed sign-up is recorded here and the
    // account goes on with empty fields.
    EXPECT_EQ(reply.status, 200) << reply.body.constData();
    Account account;
    account.email = email;
    account.password = password;
    const QJsonObject session = reply.object();
    account.accessToken = session.value(u"access_token"_s).toString();
    account.refreshToken = session.value(u"refresh_token"_s).toString();
    account.userId = session.value(u"user"_s).toObject().value(u"id"_s).toString();
    const Reply profile = rest("GET", u"/rest/v1/profiles?select=clinic_id&id=eq."_s + account.userId, {},
        &account, { { "Accept", "application/vnd.pgrst.object+json" } });
    account.clinicId = profile.object().value(u"clinic_id"_s).toString();
    return account;
}

Account StandinClient::createClinic(const QString &clinicName)
{
    const QString email = uniqueEmail();
    const QString password = u"secret-pass"_s;
    const Reply reply = signUp(email, password,
        { { u"full_name"_s, QString(u"Admin of "_s + clinicName) }, { u"signup_mode"_s, u"create_clinic"_s },
            { u"clinic_name"_s, clinicName } });
    return accountFrom(reply, email, password);
}

Account StandinClient::joinClinic(const QString &inviteCode)
{
    const QString email = uniqueEmail();
    const QString password = u"secret-pass"_s;
    const Reply reply = signUp(email, password,
        { { u"full_name"_s, u"Member"_s }, { u"signup_mode"_s, u"join_clinic"_s },
            { u"invite_code"_s, inviteCode } });
    return accountFrom(reply, email, password);
}

// Read with the account's own rights; a row it cannot see gives an empty string.
QString StandinClient::inviteCode(const Account &account)
{
    const Reply reply = rest("GET", u"/rest/v1/clinics?select=invite_code&id=eq."_s + account.clinicId, {},
        &account, { { "Accept", "application/vnd.pgrst.object+json" } });
    return reply.object().value(u"invite_code"_s).toString();
}

} // namespace tovira::test

namespace tovira::test {

// The address must name its port: QUrl::port gives -1 otherwise, which the cast would turn into
// 65535.
quint16 StandinClient::port() const
{
    return static_cast<quint16>(QUrl(_standIn.url).port());
}

StandinClient::RawExchange StandinClient::raw(const QByteArray &bytes, int timeoutMs) const
{
    RawExchange out;
    QElapsedTimer clock;
    clock.start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port());
    // A failed connection returns the defaults: nothing received, not closed, zero elapsed time.
    if (!socket.waitForConnected(timeoutMs))
        return out;
    socket.write(bytes);
    socket.flush();
    while (clock.elapsed() < timeoutMs) {
        if (socket.state() != QAbstractSocket::ConnectedState) {
            out.closed = true;
            break;
        }
        // The lower bound of 1 matters because the clock can pass the limit after the loop test.
        // With a limit of 5000 and 5001 elapsed the wait would be -1, which Qt takes as no limit.
        // A false result means either a timeout or a disconnect, and the socket state tells which.
        if (socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, timeoutMs - clock.elapsed()))))
            out.received += socket.readAll();
        else if (socket.state() != QAbstractSocket::ConnectedState)
            out.closed = true;
        if (out.closed)
            break;
    }
    // Picks up bytes that arrived together with the close and were still buffered when the loop
    // ended.
    out.received += socket.readAll();
    out.elapsedMs = clock.elapsed();
    return out;
}

} // namespace tovira::test

namespace tovira::test {

Headers StandinClient::userHeaders(const Account &account, const QByteArray &contentType) const
{
    return { { "apikey", _standIn.anonKey.toUtf8() },
        { "Authorization", "Bearer " + account.accessToken.toUtf8() }, { "Content-Type", contentType } };
}

} // namespace tovira::test
