// The fault suite's device: one run of the program over a documents folder that survives kills.
// It signs up, joins or signs in once (the account is kept in the folder), then writes through
// the repositories while the sync engine runs, heals, changes statuses or dumps its rows, as the
// suite asks. It prints what it is doing (writes, requests, runs) so the suite can aim its kills.
//
//   tovira_fault_driver --dir D --url U --anon-key K --log L --seed S
//       [--sign-up CLINIC | --join CODE | --sign-in EMAIL:PASSWORD]
//       [--writes N] [--status-all] [--edit-in-flight] [--runs N] [--heal] [--dump FILE]
//       [--request-timeout MS]
//
// Tasks are named before they are awaited and no braced list is built inside a coroutine:
// GCC 12 may destroy temporaries of an awaited expression twice.

#include "driver_work.h"
#include "file_secure_store.h"
#include "write_log.h"

#include "core/utils/json_writer.h"
#include "platform/supabase/supabase_client.h"
#include "services/database/clinic_service.h"
#include "services/database/secure_session_storage.h"
#include "services/local_db/app_database.h"
#include "services/local_db/pending_changes_total.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/sync/sync_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using namespace tovira::faults;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"unknown failure"_s;
    }
}

void saveJson(const QString &path, const QJsonDocument &document)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(document.toJson(QJsonDocument::Compact));
    file.flush();
    ::fsync(file.handle());
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

struct Account
{
    QString email;
    QString password;
    QString userId;
    QString clinicId;
};

void saveAccount(const QString &path, const Account &account, const QString &invite)
{
    saveJson(path,
        QJsonDocument(QJsonObject { { u"email"_s, account.email }, { u"password"_s, account.password },
            { u"user"_s, account.userId }, { u"clinic"_s, account.clinicId }, { u"invite"_s, invite } }));
}

std::optional<Account> keptAccount(const QString &path)
{
    QFile kept(path);
    if (!kept.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(kept.readAll()).object();
    return Account { o.value(u"email"_s).toString(), o.value(u"password"_s).toString(),
        o.value(u"user"_s).toString(), o.value(u"clinic"_s).toString() };
}

QByteArray signUpMetadata(const QCommandLineParser &args)
{
    JsonObjectBuilder metadata;
    metadata.add(u"full_name"_s, u"Device user"_s);
    if (args.isSet(u"sign-up"_s))
        metadata.add(u"signup_mode"_s, u"create_clinic"_s).add(u"clinic_name"_s, args.value(u"sign-up"_s));
    else
        metadata.add(u"signup_mode"_s, u"join_clinic"_s).add(u"invite_code"_s, args.value(u"join"_s));
    return metadata.toJson();
}

/// The checked tables' local rows, their pending operations and the pending total.
void saveDump(const QString &path, SqlConnection &connection, qint64 pending)
{
    QJsonObject tables;
    for (const CheckedTable &table : checkedTables()) {
        QJsonArray rows;
        for (const SqlRow &row : connection.select(u"SELECT * FROM "_s + table.name + u"_table"_s)) {
            QJsonObject object;
            for (const QString &column : row.columnNames()) {
                const SqlValue &value = row.value(column);
                if (const auto *text = std::get_if<QString>(&value))
                    object.insert(column, *text);
                else if (const auto *whole = std::get_if<qint64>(&value))
                    object.insert(column, *whole);
                else if (const auto *real = std::get_if<double>(&value))
                    object.insert(column, *real);
                else
                    object.insert(column, QJsonValue::Null);
            }
            rows.append(object);
        }
        tables.insert(table.name, rows);
    }
    // The conflict log tells how an edit gave way, when one did.
    QJsonArray conflicts;
    for (const SqlRow &row : connection.select(u"SELECT * FROM sync_conflicts_table"_s)) {
        QJsonObject object;
        for (const QString &column : row.columnNames())
            if (const auto *text = std::get_if<QString>(&row.value(column)))
                object.insert(column, *text);
        conflicts.append(object);
    }
    saveJson(path,
        QJsonDocument(QJsonObject {
            { u"tables"_s, tables }, { u"pending"_s, pending }, { u"conflicts"_s, conflicts } }));
}

/// Edits the patient and then says so: the suite may kill the driver from then on.
QCoro::Task<void> editAndSay(DeviceWork &device, QString id)
{
    auto editing = device.editPatient(std::move(id));
    co_await std::move(editing);
    say(u"edited in flight"_s);
}

void announceRequest(const HttpRequest &request)
{
    const QString path = request.url.path();
    if (path.startsWith(u"/rest/v1/"_s))
        say((request.method == "GET" ? u"pull "_s : u"push "_s) + path.mid(9));
    else
        say(u"auth "_s + path);
}

class Driver
{
public:
    explicit Driver(const QCommandLineParser &args)
        : _args(args)
        , _dir(args.value(u"dir"_s))
        , _store(std::make_shared<FileSecureStore>(_dir + u"/secure.json"_s))
        , _sessions(*_store)
    {
        SupabaseClientOptions options;
        options.url = QUrl(args.value(u"url"_s));
        options.anonKey = args.value(u"anon-key"_s);
        options.sessionStore = &_sessions;
        if (args.isSet(u"request-timeout"_s))
            options.requestTimeout = std::chrono::milliseconds(args.value(u"request-timeout"_s).toInt());
        _client = std::make_unique<SupabaseClient>(options);
        QObject::connect(&_client->transport(), &HttpTransport::requestStarted, &announceRequest);
    }

    QCoro::Task<int> run()
    {
        auto restoring = _client->initialize();
        co_await std::move(restoring);
        auto signing = account();
        co_await std::move(signing);
        _db = std::make_shared<AppDatabase>(_store, std::make_shared<FixedDocumentsFolder>(_dir), Clock::system());
        _engine = std::make_unique<SyncService>(_db, *_client);
        int code = 0;
        if (_args.isSet(u"writes"_s) || _args.isSet(u"status-all"_s)) {
            auto working = work();
            co_await std::move(working);
        }
        if (_args.isSet(u"edit-last"_s)) {
            auto editing = editLast();
            co_await std::move(editing);
        }
        if (_args.isSet(u"rename"_s)) {
            auto renaming = rename(_args.value(u"rename"_s));
            co_await std::move(renaming);
        }
        if (_args.isSet(u"edit-in-flight"_s)) {
            auto editing = editInFlight();
            co_await std::move(editing);
        }
        for (int run = 0; run < _args.value(u"runs"_s).toInt(); ++run) {
            auto syncing = syncOnce();
            co_await std::move(syncing);
        }
        if (_args.isSet(u"heal"_s)) {
            auto healing = heal();
            const bool healed = co_await std::move(healing);
            if (!healed)
                code = 3;
        }
        if (_args.isSet(u"dump"_s)) {
            auto dumping = dump(_args.value(u"dump"_s));
            co_await std::move(dumping);
        }
        auto closing = _db->close();
        co_await std::move(closing);
        say(u"done"_s);
        co_return code;
    }

private:
    /// The device's account: made or signed in on the first start, then kept in the folder.
    QCoro::Task<void> account()
    {
        const QString path = _dir + u"/account.json"_s;
        if (const std::optional<Account> kept = keptAccount(path)) {
            _account = *kept;
            auto session = signedIn();
            co_await std::move(session);
            co_return;
        }
        if (_args.isSet(u"sign-in"_s)) {
            const QStringList parts = _args.value(u"sign-in"_s).split(u':');
            _account.email = parts.value(0);
            _account.password = parts.value(1);
            auto signingIn = _client->auth().signInWithPassword(_account.email, _account.password);
            co_await std::move(signingIn);
        } else {
            _account.email
                = u"device-"_s + QUuid::createUuid().toString(QUuid::Id128).left(16) + u"@test.tovira"_s;
            _account.password = u"secret-pass-1"_s;
            auto signingUp = _client->auth().signUp(_account.email, _account.password, signUpMetadata(_args));
            co_await std::move(signingUp);
        }
        const auto user = _client->auth().currentUser();
        if (!user)
            throw std::runtime_error("no session after signing in");
        _account.userId = user->id;
        auto reading = _client->from(u"profiles"_s).select().eq(u"id"_s, _account.userId).single().get();
        const QCborValue profile = co_await std::move(reading);
        _account.clinicId = profile.toMap().value(u"clinic_id"_s).toString();
        auto clinicReading = ClinicService(*_client).getClinic(_account.clinicId);
        const Clinic clinic = co_await std::move(clinicReading);
        saveAccount(path, _account, clinic.fields().inviteCode);
    }

    /// A session the server refused (its refresh cut off by a kill, say) is replaced by signing
    /// in again, as the user would; the local database stays.
    QCoro::Task<void> signedIn()
    {
        if (_client->auth().currentSession())
            co_return;
        say(u"signing in again"_s);
        auto signingIn = _client->auth().signInWithPassword(_account.email, _account.password);
        co_await std::move(signingIn);
    }

    /// One run; false when it failed or recorded failures.
    QCoro::Task<bool> syncOnce()
    {
        say(u"sync start"_s);
        std::exception_ptr failure;
        try {
            auto session = signedIn();
            co_await std::move(session);
            auto running = _engine->syncAll(_account.clinicId, _account.userId);
            co_await std::move(running);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            say(u"sync failed "_s + failureText(failure));
            co_return false;
        }
        const QList<SyncError> errors = _engine->lastErrors();
        for (const SyncError &error : errors)
            say(u"sync error "_s + error.table() + u' ' + error.message());
        say(u"sync end"_s);
        co_return errors.isEmpty();
    }

    QCoro::Task<void> work()
    {
        WriteLog log(_args.value(u"log"_s));
        const std::uint32_t seed = _args.value(u"seed"_s).toUInt();
        DeviceWork device(
            _db, _account.clinicId, _account.userId, log, readWriteLog(_args.value(u"log"_s)), seed);
        if (_args.isSet(u"status-all"_s)) {
            auto changing = device.changeEveryStatus();
            co_await std::move(changing);
        }
        const int writes = _args.value(u"writes"_s).toInt();
        std::mt19937 pauses(seed ^ 0x9e3779b9u);
        bool writing = writes > 0;
        // The engine runs while the user edits, as in the app: a run every now and then, and
        // writes in between and during it.
        QCoro::Task<void> syncing = syncWhile(writing, pauses);
        for (int i = 0; i < writes; ++i) {
            auto write = device.writeOne();
            co_await std::move(write);
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(5 + pauses() % 25));
            co_await std::move(pause);
        }
        writing = false;
        co_await std::move(syncing);
        auto last = syncOnce();
        co_await std::move(last);
    }

    /// Edits the device's last patient, then one run.
    QCoro::Task<void> editLast()
    {
        WriteLog log(_args.value(u"log"_s));
        DeviceWork device(_db, _account.clinicId, _account.userId, log, readWriteLog(_args.value(u"log"_s)),
            _args.value(u"seed"_s).toUInt());
        auto editing = device.editPatient(device.lastPatient());
        co_await std::move(editing);
        say(u"edited"_s);
        auto syncing = syncOnce();
        co_await std::move(syncing);
    }

    /// Renames a patient of the clinic, whoever made it ("<id>=<name>"), then one run. Not in
    /// the write log: two devices writing one row have no one last value to check.
    QCoro::Task<void> rename(QString what)
    {
        const QString id = what.section(u'=', 0, 0);
        PatientRepository patients(_db);
        auto reading = patients.getPatientById(id, _account.clinicId);
        const std::optional<Patient> found = co_await std::move(reading);
        if (!found)
            throw std::runtime_error("no such patient");
        Patient::Fields f = found->fields();
        f.fullName = what.section(u'=', 1);
        auto writing = patients.updatePatient(Patient(f), _account.clinicId);
        co_await std::move(writing);
        say(u"renamed"_s);
        auto syncing = syncOnce();
        co_await std::move(syncing);
    }

    /// Edits the device's last patient and syncs; edits it once more the moment the push of the
    /// first edit leaves.
    QCoro::Task<void> editInFlight()
    {
        WriteLog log(_args.value(u"log"_s));
        DeviceWork device(_db, _account.clinicId, _account.userId, log, readWriteLog(_args.value(u"log"_s)),
            _args.value(u"seed"_s).toUInt());
        const QString id = device.lastPatient();
        auto editing = device.editPatient(id);
        co_await std::move(editing);
        std::optional<QCoro::Task<void>> inFlight;
        const auto connection = QObject::connect(
            &_client->transport(), &HttpTransport::requestStarted, [&](const HttpRequest &request) {
                if (!inFlight && request.method == "POST" && request.url.path() == u"/rest/v1/patients"_s)
                    inFlight.emplace(editAndSay(device, id));
            });
        auto syncing = syncOnce();
        co_await std::move(syncing);
        QObject::disconnect(connection);
        if (inFlight)
            co_await std::move(*inFlight);
    }

    QCoro::Task<void> syncWhile(const bool &writing, std::mt19937 &pauses)
    {
        while (writing) {
            auto syncing = syncOnce();
            co_await std::move(syncing);
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(pauses() % 150));
            co_await std::move(pause);
        }
    }

    /// Runs until one ends clean with nothing pending; false when that never comes.
    QCoro::Task<bool> heal()
    {
        for (int run = 1; run <= 25; ++run) {
            auto syncing = syncOnce();
            const bool clean = co_await std::move(syncing);
            auto counting = pendingChangesTotal(_db);
            const qint64 pending = co_await std::move(counting);
            if (clean && pending == 0) {
                say(u"healed after "_s + QString::number(run));
                co_return true;
            }
            say(u"pending "_s + QString::number(pending));
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(200));
            co_await std::move(pause);
        }
        co_return false;
    }

    QCoro::Task<void> dump(QString path)
    {
        auto opening = _db->openedConnection();
        SqlConnection *connection = co_await std::move(opening);
        auto counting = pendingChangesTotal(_db);
        const qint64 pending = co_await std::move(counting);
        saveDump(path, *connection, pending);
    }

    const QCommandLineParser &_args;
    QString _dir;
    std::shared_ptr<FileSecureStore> _store;
    SecureSessionStorage _sessions;
    std::unique_ptr<SupabaseClient> _client;
    Account _account;
    std::shared_ptr<AppDatabase> _db;
    std::unique_ptr<SyncService> _engine;
};

QCoro::Task<int> runCatching(Driver &driver)
{
    try {
        auto running = driver.run();
        co_return co_await std::move(running);
    } catch (...) {
        say(u"failed "_s + failureText(std::current_exception()));
    }
    co_return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser args;
    for (const char *name : { "dir", "url", "anon-key", "log", "seed", "sign-up", "join", "sign-in", "writes",
             "dump", "request-timeout", "rename", "runs" })
        args.addOption({ QString::fromLatin1(name), QString(), u"value"_s });
    args.addOption({ u"heal"_s, QString() });
    args.addOption({ u"status-all"_s, QString() });
    args.addOption({ u"edit-in-flight"_s, QString() });
    args.addOption({ u"edit-last"_s, QString() });
    args.process(application);
    QDir().mkpath(args.value(u"dir"_s));
    Driver driver(args);
    return QCoro::waitFor(runCatching(driver));
}
