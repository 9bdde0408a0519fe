/*
 * Starts an HTTP server on the loopback addresses in front of one PostgreSQL database and runs
 * until the event loop ends. The steps build on each other: the options are read, the database is
 * opened and its catalog loaded, a signing secret is chosen, and the anon key is signed with it.
 * Only then are the worker pool and the server made and the port bound. The address and keys are
 * written out after that, since the port may be known only once bound. A missing database option
 * ends the program with status 2, a failed step with 1.
 */
#include "standin_server.h"
#include "worker_pool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTextStream>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::standin;

namespace {

// The length counts random bytes, not characters: 48 bytes give 64 characters of URL-safe Base64,
// 24 bytes give 32. The buffer may start uninitialized because the generator fills it from end to
// end.
QByteArray randomSecret(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Listening on port 0 makes the system pick an unused port. The probe lets go of it when it leaves
// scope, so the number is printed but nothing reserves it for the caller.
int printFreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    std::printf("%d\n", probe.serverPort());
    return 0;
}

/// The signing secret kept in `path`, made and stored there on the first start, so that a
/// stand-in started again on the same data accepts the sessions and keys it handed out before.
QByteArray keptSecret(const QString &path)
{
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        // Trimming removes the newline written after the secret below, so the first run and later
        // ones sign with the same bytes. A file holding only white space counts as absent and is
        // replaced.
        const QByteArray secret = kept.readAll().trimmed();
        if (!secret.isEmpty())
            return secret;
    }
    const QByteArray secret = randomSecret(48);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The rights are narrowed before the secret is written, and the file takes its place at the
    // path only on commit.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(secret + '\n');
    // An empty result is the failure signal that main checks for, so a secret that could not be
    // stored is not used for even one run.
    return file.commit() ? secret : QByteArray();
}

// Writes one KEY=value line per entry, with no quoting or escaping, so values must not hold line
// breaks. Because of QSaveFile, a process polling for the path finds either no new file or the
// complete one.
bool writeEnvFile(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const auto &[key, value] : entries)
        file.write(key + '=' + value + '\n');
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local stand-in for the hosted backend (auth, REST, storage)."_s);
    parser.addHelpOption();
    const QCommandLineOption database(
        u"database"_s, u"libpq connection string of the stand-in database."_s, u"conninfo"_s);
    const QCommandLineOption envFile(
        u"env-file"_s, u"Where to write the address and keys once listening."_s, u"path"_s);
    const QCommandLineOption port(u"port"_s, u"Port to listen on (0: a free one)."_s, u"port"_s, u"0"_s);
    const QCommandLineOption maxRows(u"max-rows"_s, u"Most rows one answer carries."_s, u"n"_s, u"1000"_s);
    const QCommandLineOption testControl(u"test-control"_s, u"Enable the test control interface."_s);
    const QCommandLineOption freePort(u"free-port"_s, u"Print a free loopback port and exit."_s);
    const QCommandLineOption workers(
        u"workers"_s, u"Requests served at once, each with a database connection."_s, u"n"_s, u"8"_s);
    const QCommandLineOption secretFile(u"secret-file"_s,
        u"Keep the signing secret in this file (made on the first start) instead of a fresh one."_s,
        u"path"_s);
    parser.addOptions({ database, envFile, port, maxRows, testControl, freePort, workers, secretFile });
    parser.process(application);

    // Handled before the database check, so a port can be asked for without naming a database.
    if (parser.isSet(freePort))
        return printFreePort();
    if (!parser.isSet(database)) {
        std::fprintf(stderr, "standin: --database is required\n");
        return 2;
    }

    PgConnection db(parser.value(database).toUtf8());
    SchemaCatalog catalog;
    try {
        db.ensureOpen();
        catalog.load(db);
    } catch (const PgError &error) {
        std::fprintf(stderr, "standin: cannot use the database: %s\n", qPrintable(error.message));
        return 1;
    }

    // A fresh secret per run, so nothing signed by an earlier run is accepted, unless the run
    // continues an earlier one on the same data.
    const QByteArray secret
        = parser.isSet(secretFile) ? keptSecret(parser.value(secretFile)) : randomSecret(48);
    // A fresh random secret has 64 characters, so an empty one can only come from keptSecret
    // failing to store it.
    if (secret.isEmpty()) {
        std::fprintf(stderr, "standin: cannot keep the secret in %s\n", qPrintable(parser.value(secretFile)));
        return 1;
    }
    Jwt jwt(secret);
    ServerSettings settings;
    // Text that is no number reads as 0 and is raised to 1, so an answer may hold at least one
    // row.
    settings.maxRows = std::max(1, parser.value(maxRows).toInt());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The key is valid for ten years of 365 days, 315,360,000 seconds. It is signed with the
    // secret above, so a run with another secret no longer accepts it.
    const QByteArray anonKey = jwt.sign(QJsonObject { { u"iss"_s, u"supabase"_s }, { u"ref"_s, u"standin"_s },
        { u"role"_s, u"anon"_s }, { u"iat"_s, now }, { u"exp"_s, now + 10LL * 365 * 24 * 3600 } });
    const QByteArray controlToken = parser.isSet(testControl) ? randomSecret(24) : QByteArray();

    ServiceContext context { db, catalog, jwt, settings };
    // The pool gets the connection string rather than db, as a PgConnection serves one thread at a
    // time. The count is held between 1 and 64: 0 or unreadable text gives 1, and 100 gives 64.
    WorkerPool pool(parser.value(database).toUtf8(), std::clamp(parser.value(workers).toInt(), 1, 64));
    StandinServer server(context, pool, parser.isSet(testControl), controlToken);
    const quint16 requested = static_cast<quint16>(parser.value(port).toUInt());
    // With port 0 requested, the returned number is the one the system chose; the IPv6 listener
    // and the URL below must use that one.
    const quint16 bound = server.listen(QHostAddress::LocalHost, requested);
    if (bound == 0) {
        std::fprintf(stderr, "standin: cannot listen on 127.0.0.1:%u\n", requested);
        return 1;
    }
    // *.localhost resolves to ::1 first, so the same port must answer there too.
    if (server.listen(QHostAddress::LocalHostIPv6, bound) == 0)
        std::fprintf(stderr, "standin: warning: cannot listen on [::1]:%u\n", bound);

    const QByteArray url = "http://supabase.localhost:" + QByteArray::number(bound);
    settings.baseUrl = QString::fromLatin1(url);

    QList<QPair<QByteArray, QByteArray>> entries { { "URL", url }, { "ANON_KEY", anonKey },
        { "PID", QByteArray::number(QCoreApplication::applicationPid()) } };
    if (parser.isSet(testControl))
        entries.append({ "CONTROL_TOKEN", controlToken });
    // Written after listening has begun, so whoever waits for this file can connect as soon as it
    // appears.
    if (parser.isSet(envFile) && !writeEnvFile(parser.value(envFile), entries)) {
        std::fprintf(stderr, "standin: cannot write %s\n", qPrintable(parser.value(envFile)));
        return 1;
    }
    std::printf("standin: listening on %s\n", url.constData());
    // Standard output to a pipe is buffered and exec() blocks, so without the flush a parent
    // process waiting for this line might not see it.
    std::fflush(stdout);
    return application.exec();
}
