#pragma once

#include "support/standin.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace tovira::test {

/// One answer of the stand-in, read whole.
struct Reply
{
    int status = 0;
    int networkError = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    [[nodiscard]] QByteArray header(const QByteArray &name) const;
    [[nodiscard]] QJsonObject object() const;
    [[nodiscard]] QJsonArray array() const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

/// An upsert of one row that answers with the stored row.
inline const Headers kUpsertOne { { "Prefer", "resolution=merge-duplicates,return=representation" },
    { "Accept", "application/vnd.pgrst.object+json" } };

/// A signed-in account of a test clinic.
struct Account
{
    QString email;
    QString password;
    QString userId;
    QString accessToken;
    QString refreshToken;
    QString clinicId;
};

/// Blocking HTTP helper for the stand-in's tests: sends the key on every call and the
/// user's token when given.
class StandinClient
{
public:
    explicit StandinClient(StandIn standIn);

    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {},
        const Headers &headers = {}, int timeoutMs = 15000);
    /// REST call as the account (or anonymously when `account` is null).
    Reply rest(const QByteArray &method, const QString &pathAndQuery, const QJsonValue &body = {},
        const Account *account = nullptr, const Headers &extra = {});
    /// The key, the account's token and a content type, for requests sent with `send`.
    [[nodiscard]] Headers userHeaders(
        const Account &account, const QByteArray &contentType = "application/json") const;
    Reply control(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    /// Changes settings of the stand-in, for the one user's requests only when `userId` is given;
    /// the control's status (204 when taken).
    int setSettings(const QJsonObject &settings, const QString &userId = {})
    {
        QJsonObject body = settings;
        if (!userId.isEmpty())
            body.insert(QStringLiteral("user"), userId);
        return control("POST", QStringLiteral("settings"), body).status;
    }

    /// A fresh user that creates a new clinic; fails the test when sign-up fails.
    Account createClinic(const QString &clinicName = QStringLiteral("Test Clinic"));
    /// A fresh user joining by invite code; the answer is returned as it came.
    Reply signUp(const QString &email, const QString &password, const QJsonObject &data);
    Account joinClinic(const QString &inviteCode);
    /// The invite code of the account's clinic.
    QString inviteCode(const Account &account);

    /// What came back for `bytes` sent as they are over a new connection, read until the server
    /// closed it or `timeoutMs` passed.
    struct RawExchange
    {
        QByteArray received;
        bool closed = false;
        qint64 elapsedMs = 0;
    };
    RawExchange raw(const QByteArray &bytes, int timeoutMs = 5000) const;
    /// The stand-in's loopback port.
    [[nodiscard]] quint16 port() const;

    [[nodiscard]] const StandIn &standIn() const { return _standIn; }
    static QString uniqueEmail();
    static QString newId();

private:
    Account accountFrom(const Reply &reply, const QString &email, const QString &password);

    StandIn _standIn;
    QNetworkAccessManager _network;
};

/// A request sent as it stands and the answer it must get: the status and, when `field` is
/// named, that key of the JSON answer (a number as its text).
struct AnswerCase
{
    const char *what;
    QByteArray method;
    QString path;
    QByteArray body;
    Headers headers;
    int status;
    QString field = {};
    QString value = {};
};

/// Sends every case over the client and checks its answer.
void expectAnswers(StandinClient &client, const QList<AnswerCase> &cases, int timeoutMs = 15000);

/// Base of the stand-in's tests: a client for the stand-in that the fixture started.
class StandinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto found = standIn();
        ASSERT_TRUE(found) << "the backend fixture did not start";
        client = std::make_unique<StandinClient>(*found);
    }

    std::unique_ptr<StandinClient> client;
};

/// A stand-in test with the admin of a clinic of its own.
class StandinClinicTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        if (!HasFatalFailure())
            admin = client->createClinic();
    }

    Account admin;
};

} // namespace tovira::test
