// A device that signs out and is killed on the way: one run of the program over a folder that
// survives kills. At its start it does what the application does first (finish a sign-out cut
// short), then signs in, writes pending patients, reports what its database holds, and signs
// out, printing each step so that the suite can aim its kills.
//
//   tovira_signout_driver --dir D --url U --email E [--rows N] [--sign-out] [--hold-at-wipe]
//
// The device's documents folder is D/docs and its secure store the file D/store.json.

#include "file_secure_store.h"

#include "platform/supabase/supabase_client.h"
#include "repositories/auth_repository.h"
#include "services/database/secure_session_storage.h"
#include "services/local_db/app_database.h"
#include "services/local_db/pending_changes_total.h"
#include "services/local_db/platform/documents_folder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The real folder; once armed, the wipe's first request for it announces itself and never
// returns, so that the suite kills the process exactly as the wipe starts.
class HoldingDocumentsFolder final : public DocumentsFolder
{
public:
    explicit HoldingDocumentsFolder(QString path)
        : _path(std::move(path))
    {
    }
    QCoro::Task<QString> path() override
    {
        if (_armed && ++_calls == holdAtCall) {
            say(u"wipe: starting"_s);
            QTimer never;
            co_await qCoro(&never, &QTimer::timeout);
        }
        co_return QString(_path);
    }
    void arm() { _armed = true; }
    /// The sign-out asks once to record the due wipe, then once more as the wipe starts.
    static constexpr int holdAtCall = 2;

private:
    QString _path;
    bool _armed = false;
    int _calls = 0;
};

QCoro::Task<int> run(QCommandLineParser &args)
{
    const QDir dir(args.value(u"dir"_s));
    QDir().mkpath(dir.filePath(u"docs"_s));
    auto store = std::make_shared<faults::FileSecureStore>(dir.filePath(u"store.json"_s));
    auto documents = std::make_shared<HoldingDocumentsFolder>(dir.filePath(u"docs"_s));

    const bool finished = co_await AuthRepository::finishInterruptedSignOut(*store, *documents);
    say(finished ? u"start: finished a sign-out cut short"_s : u"start: nothing due"_s);

    SecureSessionStorage sessions(*store);
    SupabaseClientOptions options;
    options.url = QUrl(args.value(u"url"_s));
    options.anonKey = u"anon"_s;
    options.sessionStore = &sessions;
    options.autoRefreshToken = false;
    SupabaseClient client(options);
    co_await client.initialize();
    say(client.auth().currentSession() ? u"session: restored"_s : u"session: none"_s);

    AuthService::Options authOptions;
    authOptions.setRememberMe = [&sessions](bool on) { return sessions.setRememberMe(on); };
    auto database = std::make_shared<AppDatabase>(store, documents, Clock::system());
    AuthRepository repository(AuthService(client, authOptions), AuthRepository::remoteClinicReader(client),
        database, []() -> QCoro::Task<bool> { co_return true; });

    auto signingIn = repository.login(args.value(u"email"_s), u"password"_s, true);
    const UserProfile profile = co_await std::move(signingIn);
    say(u"signed in: clinic "_s + profile->clinicId);

    const int rows = args.value(u"rows"_s).toInt();
    const DateTime now = Clock::system().now();
    for (int i = 0; i < rows; ++i) {
        auto row = PatientsTableCompanion::insert({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .clinicId = profile->clinicId,
            .fullName = u"Patient %1"_s.arg(i),
            .mobile = u"0300%1"_s.arg(1'000'000 + i),
            .createdAt = now,
            .updatedAt = now });
        row.localOp = u"insert"_s;
        auto writing = database->upsertRow(database->patientsTable(), row);
        co_await std::move(writing);
    }

    SqlConnection *connection = co_await database->openedConnection();
    const auto counted
        = connection->select(u"SELECT count(*), coalesce(sum(clinic_id <> ?), 0) FROM patients_table;"_s,
            { SqlValue(profile->clinicId) });
    auto counting = pendingChangesTotal(database);
    const qint64 pending = co_await std::move(counting);
    const auto number = [](const SqlValue &value) {
        return std::holds_alternative<qint64>(value) ? std::get<qint64>(value) : qint64(-1);
    };
    say(u"holds: patients %1, of another clinic %2, pending %3"_s.arg(number(counted.front().at(0)))
            .arg(number(counted.front().at(1)))
            .arg(pending));

    if (args.isSet(u"sign-out"_s)) {
        if (args.isSet(u"hold-at-wipe"_s))
            documents->arm();
        say(u"sign-out: starting"_s);
        auto signingOut = repository.logout();
        co_await std::move(signingOut);
        say(u"sign-out: done"_s);
    }
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    for (const char *option : { "dir", "url", "email", "rows" })
        args.addOption(QCommandLineOption(QString::fromLatin1(option), QString(), u"value"_s));
    args.addOption(QCommandLineOption(u"sign-out"_s));
    args.addOption(QCommandLineOption(u"hold-at-wipe"_s));
    args.process(app);

    int code = 1;
    // Started from the loop, so that its end (however early) reaches a running loop.
    QTimer::singleShot(0, &app, [&args, &code] {
        [](QCommandLineParser &parsed, int &result) -> QCoro::Task<void> {
            try {
                result = co_await run(parsed);
            } catch (const std::exception &error) {
                say(u"failed: "_s + QString::fromUtf8(error.what()));
                result = 2;
            }
            QCoreApplication::exit(result);
        }(args, code);
    });
    app.exec();
    return code;
}
