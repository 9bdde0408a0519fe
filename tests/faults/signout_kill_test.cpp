// A sign-out killed with SIGKILL at its start and at the wipe's start, on a real device process
// over a real encrypted database, and the next user of another clinic signing in on the same
// machine. The backend is a loopback server of this test's own that can hold the sign-out.

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The few answers a sign-in and a sign-out need: a token for any e-mail, the profile and
// clinic of the user it names ("<name>@<clinic>.test"), and the sign-out, held when asked.
class AuthServer
{
public:
    // Each connection gets its own buffer, because a request may arrive in several pieces. All
    // handlers run on the test's own thread, so the device gets an answer only while the test is
    // inside a wait that spins the event loop.
    AuthServer()
    {
        // No port is given, so the system picks a free one and url() reports it. Servers of
        // successive rounds therefore don't compete for a fixed port.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                // The readyRead handler holds this pointer, so the buffer lives as long as the
                // socket's connection to that handler.
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                    [this, socket, received] { serve(socket, *received += socket->readAll()); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    [[nodiscard]] QString url() const { return u"http://127.0.0.1:%1"_s.arg(_server.serverPort()); }

    bool holdSignOut = false;
    int signOutsReceived = 0;

private:
    // Runs on every arriving piece with all bytes received so far, and returns without answering
    // until the head and the whole body are there. A complete request is cut from the buffer
    // before it is answered, so the next one on the same connection starts at its own first byte.
    void serve(QTcpSocket *socket, QByteArray &received)
    {
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = received.left(headEnd);
        const qsizetype at = head.toLower().indexOf("content-length:");
        // 15 is the length of "content-length:", and the value ends at that line's '\r'.
        // "Content-Length: 42" leaves " 42", which is trimmed to 42. A request without the header
        // counts as having no body.
        const qsizetype length
            = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n": a head of 200 bytes with a length of 42 is
        // complete at 246 bytes.
        if (received.size() < headEnd + 4 + length)
            return;
        const QByteArray body = received.mid(headEnd + 4, length);
        // The request line splits into method, target and version; value(1) gives an empty target
        // instead of failing when the line is malformed.
        const QList<QByteArray> line = head.left(head.indexOf('\r')).split(' ');
        received.remove(0, headEnd + 4 + length);
        const QUrl target(QString::fromLatin1(line.value(1)));
        const QString path = target.path();

        if (path == u"/auth/v1/logout"_s) {
            // Counted before the hold is looked at, so the test can see that the request arrived
            // even when no answer follows.
            ++signOutsReceived;
            if (holdSignOut)
                return; // never answered: the device is killed while it waits
            answer(socket, 204, {});
            return;
        }
        if (path == u"/auth/v1/token"_s) {
            // The password is not looked at: whatever e-mail the body names is signed in, and its
            // user id is built from it, so no user has to be registered first.
            const QString email = QJsonDocument::fromJson(body).object().value("email"_L1).toString();
            const QJsonObject user { { "id"_L1, userId(email) }, { "email"_L1, email },
                { "aud"_L1, u"authenticated"_s } };
            answer(socket, 200,
                QJsonDocument(
                    QJsonObject { { "access_token"_L1, QString(u"token-"_s + userId(email)) },
                        { "refresh_token"_L1, QString(u"refresh-"_s + userId(email)) }, { "expires_in"_L1, 3600 },
                        { "token_type"_L1, u"bearer"_s }, { "user"_L1, user } })
                    .toJson(QJsonDocument::Compact));
            return;
        }
        const QString id = QUrlQuery(target).queryItemValue(u"id"_s, QUrl::FullyDecoded).mid(3); // "eq.<id>"
        if (path == u"/rest/v1/profiles"_s) {
            const QString email = id.section(u'|', 1); // the user id carries its e-mail
            answer(socket, 200,
                QJsonDocument(QJsonObject { { "id"_L1, id }, { "full_name"_L1, email.section(u'@', 0, 0) },
                                  { "email"_L1, email }, { "role"_L1, u"admin"_s }, { "is_active"_L1, true },
                                  { "dark_mode"_L1, false }, { "notifications_enabled"_L1, true },
                                  { "clinic_id"_L1, clinicOf(email) } })
                    .toJson(QJsonDocument::Compact));
            return;
        }
        if (path == u"/rest/v1/clinics"_s) {
            answer(socket, 200,
                QJsonDocument(QJsonObject { { "id"_L1, id }, { "name"_L1, id },
                                  { "invite_code"_L1, u"ABCD2345"_s }, { "is_active"_L1, true } })
                    .toJson(QJsonDocument::Compact));
            return;
        }
        // Any other path is refused, so this server takes no clinic rows from the device and they
        // stay pending there.
        answer(socket, 404, R"({"message":"not here"})");
    }

    static QString userId(const QString &email) { return u"user|"_s + email; }
    static QString clinicOf(const QString &email) { return email.section(u'@', 1).section(u'.', 0, 0); }

    // The connection stays open after an answer, so Content-Length is what tells the client where
    // the body ends.
    static void answer(QTcpSocket *socket, int status, const QByteArray &body)
    {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->flush();
    }

    QTcpServer _server;
};

// One run of the device program; its printed lines as they come.
class Device
{
public:
    // Starts the program at once. Its output reaches the lines list only while the test's event
    // loop runs, and its error output goes straight to the test's own.
    Device(const QString &dir, const QString &url, const QStringList &more)
    {
        _process.setProgram(QStringLiteral(TOVIRA_SIGNOUT_DRIVER));
        _process.setArguments(QStringList { u"--dir"_s, dir, u"--url"_s, url } + more);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] {
            // Only whole lines are taken; a partly written one stays in the process's buffer until
            // its end arrives.
            while (_process.canReadLine())
                lines.append(QString::fromUtf8(_process.readLine()).trimmed());
        });
        _process.start();
    }
    // A failed ASSERT can leave the test while the device still runs. It is killed here, before
    // the temporary directory declared ahead of it is removed.
    ~Device()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10'000);
        }
    }
    [[nodiscard]] bool said(const QString &start) const
    {
        return std::any_of(
            lines.cbegin(), lines.cend(), [&](const QString &l) { return l.startsWith(start); });
    }
    // Gives the first line with this start, or an empty string, so comparing the result also fails
    // when the line was never printed.
    [[nodiscard]] QString line(const QString &start) const
    {
        for (const QString &l : lines)
            if (l.startsWith(start))
                return l;
        return {};
    }
    // The wait also ends when the process exits, so a device that dies early fails at once instead
    // of after 60 seconds. The condition is then asked again, since an exit alone is no success.
    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(
                   [&] { return condition() || _process.state() == QProcess::NotRunning; }, 60'000)
            && condition();
    }
    // SIGKILL cannot be caught, so the device runs no destructor or other cleanup. CrashExit
    // confirms that the signal ended it and that it had not already exited by itself.
    void killHard()
    {
        ::kill(pid_t(_process.processId()), SIGKILL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, 30'000));
        EXPECT_EQ(_process.exitStatus(), QProcess::CrashExit);
    }
    bool finished()
    {
        return QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, 60'000)
            && _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
    }

    QStringList lines;

private:
    QProcess _process;
};

// Reads the database key from the store the device keeps in its directory. A missing file,
// unreadable JSON and an absent entry all give an empty string.
QString storedKey(const QString &dir)
{
    QFile file(QDir(dir).filePath(u"store.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("tovira.database_key.v1"_L1).toString();
}

// Two devices run one after the other on the same directory: the first is killed during its
// sign-out, the second signs in as a user of another clinic. The second start must complete the
// wipe before that sign-in, or the old rows, session or key would show up in its printed lines.
TEST(SignOutKill, TheNextUserOfAnotherClinicNeverOpensTheFileOfASignOutKilledHalfWay)
{
    // The two points are reached differently: the first by the server withholding its answer, the
    // second by an argument that makes the device itself stop.
    struct Point
    {
        const char *name;
        bool holdSignOut;
        QStringList extra;
    };
    const std::vector<Point> points {
        { "at the sign-out's start (the backend's answer outstanding)", true, {} },
        { "at the wipe's start", false, { u"--hold-at-wipe"_s } },
    };
    int runs = 0;
    int cleanStarts = 0;
    for (const Point &point : points) {
        // The rounds store 10, 11 and 12 patients, so the expected count changes with each round.
        // Every round has a fresh directory and server.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(point.name) + ", round " + std::to_string(round));
            QTemporaryDir dir;
            AuthServer server;
            server.holdSignOut = point.holdSignOut;
            QString firstKey;
            {
                Device first(dir.path(), server.url(),
                    QStringList { u"--email"_s, u"amna@clinica.test"_s, u"--rows"_s,
                        QString::number(10 + round), u"--sign-out"_s }
                        + point.extra);
                ASSERT_TRUE(first.waitFor([&] { return first.said(u"sign-out: starting"_s); }))
                    << first.lines.join(u'\n').toStdString();
                EXPECT_EQ(first.line(u"holds:"_s),
                    u"holds: patients %1, of another clinic 0, pending %1"_s.arg(10 + round));
                // Each point has its own proof that it was reached: the request seen by the
                // server, or the line printed by the device. Killing before that would test some
                // earlier moment.
                if (point.holdSignOut)
                    ASSERT_TRUE(QTest::qWaitFor([&] { return server.signOutsReceived > 0; }, 60'000));
                else
                    ASSERT_TRUE(first.waitFor([&] { return first.said(u"wipe: starting"_s); }));
                // Read while the device is still held, to compare with the key the next user gets.
                firstKey = storedKey(dir.path());
                first.killHard();
                ++runs;
            }
            // What the kill left: the old clinic's file, its key and the session.
            EXPECT_TRUE(QFile::exists(dir.filePath(u"docs/tovira.sqlite"_s)));
            EXPECT_FALSE(firstKey.isEmpty());

            // The hold is lifted before the next start, so that a sign-out request sent again
            // would be answered and not block it.
            server.holdSignOut = false;
            Device next(dir.path(), server.url(), { u"--email"_s, u"bilal@clinicb.test"_s });
            ASSERT_TRUE(next.finished()) << next.lines.join(u'\n').toStdString();
            EXPECT_EQ(next.line(u"start:"_s), u"start: finished a sign-out cut short"_s);
            EXPECT_EQ(next.line(u"session:"_s), u"session: none"_s)
                << "the old user's session is not resumed";
            EXPECT_EQ(next.line(u"signed in:"_s), u"signed in: clinic clinicb"_s);
            EXPECT_EQ(next.line(u"holds:"_s), u"holds: patients 0, of another clinic 0, pending 0"_s);
            const QString nextKey = storedKey(dir.path());
            EXPECT_FALSE(nextKey.isEmpty());
            EXPECT_NE(nextKey, firstKey) << "the old file's key was deleted; the new file has its own";
            EXPECT_FALSE(QFile::exists(dir.filePath(u"docs/tovira.sqlite.wipe-due"_s)));
            // An EXPECT that fails does not end the round, so clean starts are counted separately.
            // Two points of three rounds each give 6 of 6 when all goes well.
            if (next.line(u"holds:"_s) == u"holds: patients 0, of another clinic 0, pending 0"_s)
                ++cleanStarts;
        }
    }
    std::printf(
        "figures: %d sign-outs killed, %d next starts with no row of the old clinic\n", runs, cleanStarts);
}

// The counterpart without a kill: the first device ends by itself, so the key and the files must
// be gone before anybody else starts the program.
TEST(SignOutKill, AFinishedSignOutDeletesTheKeyAndTheNextSignInMakesANewOne)
{
    QTemporaryDir dir;
    AuthServer server;
    QString firstKey;
    {
        Device first(dir.path(), server.url(),
            { u"--email"_s, u"amna@clinica.test"_s, u"--rows"_s, u"3"_s, u"--sign-out"_s });
        ASSERT_TRUE(first.finished()) << first.lines.join(u'\n').toStdString();
        EXPECT_TRUE(first.said(u"sign-out: done"_s));
    }
    EXPECT_EQ(storedKey(dir.path()), QString()) << "no key is left for blocks of the deleted file";
    EXPECT_EQ(
        QDir(dir.filePath(u"docs"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});

    Device next(dir.path(), server.url(), { u"--email"_s, u"bilal@clinicb.test"_s });
    ASSERT_TRUE(next.finished()) << next.lines.join(u'\n').toStdString();
    // This line tells a completed sign-out from an interrupted one: nothing may be left over for
    // the next start to finish.
    EXPECT_EQ(next.line(u"start:"_s), u"start: nothing due"_s);
    EXPECT_EQ(next.line(u"holds:"_s), u"holds: patients 0, of another clinic 0, pending 0"_s);
    EXPECT_FALSE(storedKey(dir.path()).isEmpty());
}

} // namespace
