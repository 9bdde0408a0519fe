// Times the first synchronisation of a large clinic from the backend stand-in (20,000 patients,
// 60,000 visits, 20,000 prescriptions with 60,000 items, 5,000 medicines), its merge against a
// plain local upsert of the same rows (interleaved over N rounds, 3 by default, each round a fresh
// first sync), and a second run with nothing changed.
//
//   scripts/backend --background --dir D
//   sync_bench --standin-dir D [--rounds N]   (N = 0: no plain upserts, only the two runs)
//   sync_bench --standin-dir D --clinic-scale S [--runs R] [--changed P] [--edits E] [--in-one-go]
//
// With --clinic-scale the clinic is S times the default one (5: 100,000 patients, 825,000 rows);
// each of R runs (5) times a first sync into a new file with no list open and one with the
// patients list open, measuring the longest gap of a 5 ms timer on this thread; then, with the
// list still open, a pull of P patients (20,000) changed on the backend and a push of E offline
// edits (10,000). With --in-one-go each run also times, just before, the first sync with the list
// open and the pull of the changed patients with the held merges run in one go (the event loop not
// let run inside them), as they ran before the merge was sliced.
//   scripts/backend --stop --dir D
//
// The rows are written straight into the stand-in's PostgreSQL with psql, their times spread over
// the clinic's history as a real clinic's are.
#include "standin_env.h"

#include "core/utils/json_writer.h"
#include "platform/supabase/supabase_client.h"
#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/sync/sync_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;

namespace {

template<class T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr &failure)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> catchingVoid(QCoro::Task<void> task, std::exception_ptr &failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return true;
}

// QCoro::waitFor never returns when the task throws.
template<class T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(catchingVoid(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> value = QCoro::waitFor(catching(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
}

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "sync_bench: %s\n", qPrintable(message));
    std::exit(1);
}

struct StandIn
{
    QString url;
    QString anonKey;
    QString socketDir;
    QString port;
};

StandIn readStandIn(const QString &dir)
{
    const std::optional<StandinEnv> env = readStandinEnv(dir);
    if (!env)
        fail(noStandinEnvMessage(dir));
    StandIn standIn;
    standIn.url = env->url;
    standIn.anonKey = QString::fromUtf8(env->anonKey);
    standIn.socketDir = dir + u"/pg/sock"_s;
    QStringList sockets
        = QDir(standIn.socketDir).entryList({ u".s.PGSQL.*"_s }, QDir::System | QDir::Hidden | QDir::Files);
    sockets.removeIf([](const QString &name) { return name.endsWith(u".lock"_s); });
    if (sockets.isEmpty())
        fail(u"no PostgreSQL socket in "_s + standIn.socketDir);
    standIn.port = sockets.first().section(u'.', -1);
    return standIn;
}

void psql(const StandIn &standIn, const QString &sql)
{
    QProcess process;
    process.start(u"psql"_s,
        { u"-h"_s, standIn.socketDir, u"-p"_s, standIn.port, u"-U"_s, u"postgres"_s, u"-d"_s, u"tovira"_s,
            u"-X"_s, u"-q"_s, u"-v"_s, u"ON_ERROR_STOP=1"_s, u"-c"_s, sql });
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        fail(u"psql: "_s + QString::fromUtf8(process.readAllStandardError()));
}

// Ids of one table: the table in the first group, the run in the second (a stand-in may serve
// several runs), the row number in the last.
QString uuidSql(int table, const QString &number)
{
    static const QString run = QUuid::createUuid().toString(QUuid::Id128).left(4);
    return u"(lpad(to_hex(%1), 8, '0') || '-%2-4000-8000-' || lpad(to_hex(%3), 12, '0'))::uuid"_s.arg(table)
        .arg(run, number);
}

// Triggers (and with them the server-set columns and reference checks) are off for the bulk
// load, so every column is given here; the references hold by construction.
void seed(const StandIn &standIn, const QString &clinic, const QString &user, int scale = 1)
{
    const QString c = u"'"_s + clinic + u"'::uuid"_s;
    const QString u = u"'"_s + user + u"'::uuid"_s;
    // Each table's rows spread evenly over the last 120 days, the newest a minute ago.
    const auto at = [](const QString &number, int count) {
        return u"now() - interval '1 minute' - (%2 - %1) * (interval '120 days' / %2)"_s.arg(number).arg(
            count);
    };
    const int patients = 20'000 * scale;
    const int visits = 60'000 * scale;
    const int medicines = 5'000 * scale;
    QStringList sql { u"set session_replication_role = replica"_s };
    sql << u"insert into public.patients (id, clinic_id, patient_number, full_name, mobile, gender, address, "
           "created_by, created_at, updated_at) select %1, %2, 'P-' || lpad(i::text, 6, '0'), 'Patient ' || "
           "i, "
           "'03' || lpad(i::text, 9, '0'), 'female', 'Street ' || i, %3, %4, %4 from generate_series(1, %5) i"_s
               .arg(uuidSql(1, u"i"_s), c, u, at(u"i"_s, patients))
               .arg(patients);
    sql << u"insert into public.visits (id, clinic_id, patient_id, visit_date, chief_complaint, diagnosis, "
           "blood_pressure, visit_type, created_by, created_at, updated_at) select %1, %2, %3, %4, 'Fever "
           "and "
           "cough', 'Viral infection', '120/80', 'consultation', %5, %4, %4 from generate_series(1, %6) i"_s
               .arg(uuidSql(2, u"i"_s), c, uuidSql(1, u"1 + (i - 1) % %1"_s.arg(patients)),
                   at(u"i"_s, visits), u)
               .arg(visits);
    sql << u"insert into public.medicines (id, clinic_id, medicine_name, generic_name, strength, is_active, "
           "stock_quantity, low_stock_threshold, unit, created_at, updated_at) select %1, %2, 'Medicine ' || "
           "i, "
           "'Generic ' || i, '500 mg', true, i % 300, 20, 'tablet', %3, %3 from generate_series(1, %4) i"_s
               .arg(uuidSql(3, u"i"_s), c, at(u"i"_s, medicines))
               .arg(medicines);
    sql << u"insert into public.prescriptions (id, clinic_id, visit_id, patient_id, prescription_date, "
           "instructions, created_at) select %1, %2, %3, %4, (%5)::timestamp, 'After meals', %5 from "
           "generate_series(1, %6) i"_s
               .arg(uuidSql(4, u"i"_s), c, uuidSql(2, u"3 * i"_s),
                   uuidSql(1, u"1 + (3 * i - 1) % %1"_s.arg(patients)), at(u"3 * i"_s, visits))
               .arg(patients);
    sql << u"insert into public.prescription_items (id, clinic_id, prescription_id, medicine_id, "
           "medicine_name_snapshot, strength_snapshot, dosage, frequency, duration, duration_unit, route, "
           "created_at) select %1, %2, %3, %4, 'Medicine ' || (1 + (i - 1) % 5000), '500 mg', '1 tablet', "
           "'twice a day', '5', 'days', 'oral', %5 from generate_series(1, %6) i"_s
               .arg(uuidSql(5, u"i"_s), c, uuidSql(4, u"1 + (i - 1) / 3"_s),
                   uuidSql(3, u"1 + (i - 1) % %1"_s.arg(medicines)), at(u"i"_s, visits))
               .arg(visits);
    sql << u"set session_replication_role = origin"_s << u"analyze"_s;
    psql(standIn, sql.join(u";\n"_s) + u';');
}

struct Account
{
    QString userId;
    QString clinicId;
};

Account signUp(SupabaseClient &client)
{
    JsonObjectBuilder metadata;
    metadata.add(u"full_name"_s, u"Bench Admin"_s)
        .add(u"signup_mode"_s, u"create_clinic"_s)
        .add(u"clinic_name"_s, u"Bench Clinic"_s);
    const QString email
        = u"bench-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12) + u"@test.tovira"_s;
    const AuthResponse answer = await(client.auth().signUp(email, u"bench-pass-1"_s, metadata.toJson()));
    if (!answer.user)
        fail(u"the sign-up gave no user"_s);
    const QCborValue profile
        = await(client.from(u"profiles"_s).select().eq(u"id"_s, answer.user->id).single().get());
    return { answer.user->id, profile.toMap().value(u"clinic_id"_s).toString() };
}

std::unique_ptr<SyncService> engineOver(std::shared_ptr<AppDatabase> db, SupabaseClient &c)
{
    return std::make_unique<SyncService>(std::move(db), c);
}

std::shared_ptr<AppDatabase> freshDatabase(const QTemporaryDir &dir)
{
    auto db = std::make_shared<AppDatabase>(
        std::make_shared<InMemorySecureStore>(), std::make_shared<FixedDocumentsFolder>(dir.path()), Clock::system());
    (void)await(db->openedConnection());
    return db;
}

/// The companions the merge writes for every row of a table, rebuilt from the merged rows.
template<class Table>
QList<typename Table::Companion> companionsOf(AppDatabase &db, Table table)
{
    QList<typename Table::Companion> companions;
    for (const auto &row : await(db.select(table).get()))
        companions.append(local_rows::toRow(local_rows::toRecord(row), row.clinicId));
    return companions;
}

template<class Table>
QCoro::Task<void> upsertEach(AppDatabase &db, Table table, QList<typename Table::Companion> rows)
{
    for (const auto &row : rows) {
        auto writing = db.upsertRow(table, row);
        co_await std::move(writing);
    }
}

/// Plain upserts of the rows with no lookup: each on its own, and all in one transaction.
template<class Companion, class TableOf>
std::pair<double, double> plainUpsertMs(const QList<Companion> &rows, TableOf tableOf)
{
    QTemporaryDir eachDir;
    QTemporaryDir batchDir;
    const auto each = freshDatabase(eachDir);
    const auto batch = freshDatabase(batchDir);
    QElapsedTimer timer;
    timer.start();
    await(upsertEach(*each, tableOf(*each), rows));
    const double eachMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    auto writing = batch->transaction([batch, rows, tableOf]() -> QCoro::Task<void> {
        auto all = upsertEach(*batch, tableOf(*batch), rows);
        co_await std::move(all);
    });
    await(std::move(writing));
    const double batchMs = double(timer.nsecsElapsed()) / 1e6;
    await(each->close());
    await(batch->close());
    return { eachMs, batchMs };
}

/// The longest gap between two ticks of a 5 ms timer on this thread, and how many gaps were
/// over 100 ms: how long the interface would have been frozen.
class StallProbe
{
public:
    StallProbe()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(5);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 gap = _since.nsecsElapsed();
            _since.restart();
            _longestNs = std::max(_longestNs, gap);
            _over100 += gap > 100'000'000;
            if (gap > 100'000'000 && qEnvironmentVariableIsSet("SYNC_BENCH_GAPS"))
                std::fprintf(stderr, "gap %.0f ms ending at %s\n", double(gap) / 1e6,
                    qPrintable(QTime::currentTime().toString(u"HH:mm:ss.zzz"_s)));
        });
        _since.start();
        _timer.start();
    }
    [[nodiscard]] double longestMs() const
    {
        return double(std::max(_longestNs, _since.nsecsElapsed())) / 1e6;
    }
    [[nodiscard]] int over100() const { return _over100; }

private:
    QTimer _timer;
    QElapsedTimer _since;
    qint64 _longestNs = 0;
    int _over100 = 0;
};

struct Timed
{
    double ms = 0;
    double longestGapMs = 0;
    int gapsOver100 = 0;
    qsizetype rows = 0;
    QString failure;
};

Timed timedSync(SyncService &engine, const Account &account)
{
    Timed timed;
    const StallProbe probe;
    QElapsedTimer timer;
    timer.start();
    try {
        await(engine.syncAll(account.clinicId, account.userId));
    } catch (const std::exception &error) {
        timed.failure = QString::fromUtf8(error.what());
    }
    timed.ms = double(timer.nsecsElapsed()) / 1e6;
    timed.longestGapMs = probe.longestMs();
    timed.gapsOver100 = probe.over100();
    for (const auto &f : engine.lastPullFigures())
        timed.rows += f.rows;
    return timed;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// A clinic of `scale` times the default one: each run a first sync into a new file with no
/// list open and one with the patients list open, then with the list still open a pull of
/// `changed` patients changed on the backend and a push of `edits` offline edits.
int runAtScale(const StandIn &standIn, SupabaseClient &client, const Account &account, int scale, int runs,
    int changed, int edits, bool inOneGoToo)
{
    QElapsedTimer seedTimer;
    seedTimer.start();
    seed(standIn, account.clinicId, account.userId, scale);
    std::printf("cores: %d\nseeded %d rows (%d patients) in %.1f s\n", QThread::idealThreadCount(),
        165'000 * scale, 20'000 * scale, double(seedTimer.elapsed()) / 1000);
    int posts = 0;
    std::optional<qint64> firstGetNs;
    QElapsedTimer pushTimer;
    QObject::connect(&client, &SupabaseClient::requestStarted, [&](const HttpRequest &request) {
        if (request.method == "POST" && request.url.path().startsWith(u"/rest/v1/"_s))
            ++posts;
        if (request.method == "GET" && !firstGetNs)
            firstGetNs = pushTimer.nsecsElapsed();
    });
    std::vector<double> closedMs, openMs, ratios, rates, openGaps, changedGaps, changedMs, pushMs;
    std::vector<double> oneGoOpenMs, oneGoOpenGaps, oneGoChangedGaps;
    int changes = 0;
    const auto changeOnBackend = [&] {
        ++changes;
        psql(standIn,
            u"update public.patients set full_name = full_name || ' r%1', updated_at = now() where id in "
            "(select id from public.patients where clinic_id = '%2' order by id limit %3)"_s.arg(changes)
                .arg(account.clinicId)
                .arg(changed));
    };
    for (int run = 1; run <= runs; ++run) {
        if (inOneGoToo) {
            SqlDatabase::yieldsInsideHeldTransactions = false;
            QTemporaryDir oneGoDir;
            const auto oneGoDb = freshDatabase(oneGoDir);
            const auto oneGoEngine = engineOver(oneGoDb, client);
            auto oneGoList = oneGoDb->watchPatients(account.clinicId, QString());
            auto oneGoSubscription = oneGoList.listen([](const QList<PatientsTableData> &) {});
            const Timed oneGo = timedSync(*oneGoEngine, account);
            changeOnBackend();
            const Timed oneGoPulled = timedSync(*oneGoEngine, account);
            SqlDatabase::yieldsInsideHeldTransactions = true;
            std::printf(
                "run %d, merges in one go: first sync with the list open %.0f ms (longest gap %.0f ms, "
                "%d gaps over 100 ms)%s; pull of %d changed patients %.0f ms (longest gap %.0f ms, %d "
                "gaps over 100 ms)%s\n",
                run, oneGo.ms, oneGo.longestGapMs, oneGo.gapsOver100,
                oneGo.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + oneGo.failure), changed,
                oneGoPulled.ms, oneGoPulled.longestGapMs, oneGoPulled.gapsOver100,
                oneGoPulled.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + oneGoPulled.failure));
            std::fflush(stdout);
            oneGoOpenMs.push_back(oneGo.ms);
            oneGoOpenGaps.push_back(oneGo.longestGapMs);
            oneGoChangedGaps.push_back(oneGoPulled.longestGapMs);
            await(oneGoDb->close());
        }
        QTemporaryDir closedDir;
        const auto closedDb = freshDatabase(closedDir);
        const Timed closed = timedSync(*engineOver(closedDb, client), account);
        await(closedDb->close());

        QTemporaryDir openDir;
        const auto db = freshDatabase(openDir);
        const auto engine = engineOver(db, client);
        qsizetype shown = 0;
        auto list = db->watchPatients(account.clinicId, QString());
        auto subscription = list.listen([&](const QList<PatientsTableData> &rows) { shown = rows.size(); });
        const Timed open = timedSync(*engine, account);
        std::printf(
            "run %d: first sync %lld rows: no list %.0f ms (longest gap %.0f ms)%s; list open %.0f ms "
            "(longest gap %.0f ms, %d gaps over 100 ms)%s: %.2fx, %.0f rows/s\n",
            run, qlonglong(open.rows), closed.ms, closed.longestGapMs,
            closed.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + closed.failure), open.ms,
            open.longestGapMs, open.gapsOver100,
            open.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + open.failure), open.ms / closed.ms,
            double(open.rows) / open.ms * 1000);
        std::fflush(stdout);
        closedMs.push_back(closed.ms);
        openMs.push_back(open.ms);
        ratios.push_back(open.ms / closed.ms);
        rates.push_back(double(open.rows) / open.ms * 1000);
        openGaps.push_back(open.longestGapMs);

        // Patients changed on the backend by another device, pulled with the list open.
        changeOnBackend();
        const Timed pulled = timedSync(*engine, account);
        std::printf("  pull of %d changed patients with the list open: %.0f ms, longest gap %.0f ms, %d gaps "
                    "over 100 ms%s\n",
            changed, pulled.ms, pulled.longestGapMs, pulled.gapsOver100,
            pulled.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + pulled.failure));
        changedGaps.push_back(pulled.longestGapMs);
        changedMs.push_back(pulled.ms);

        // Offline edits of as many patients, pushed by the next run.
        const auto &patients = db->patientsTable();
        QStringList ids;
        for (const auto &row : await(db->select(patients).get())) {
            if (ids.size() == edits)
                break;
            ids.append(row.id);
        }
        await(db->transaction([&]() -> QCoro::Task<void> {
            for (const QString &id : ids) {
                PatientsTableCompanion edit;
                edit.fullName = u"Edited "_s + id.left(8);
                edit.updatedAt = Clock::system().now();
                edit.localOp = u"update"_s;
                co_await db->updateRows(patients, columnEquals(patients.id(), id), std::move(edit));
            }
        }));
        posts = 0;
        firstGetNs.reset();
        pushTimer.start();
        const Timed pushed = timedSync(*engine, account);
        const double pushedMs = double(firstGetNs.value_or(pushTimer.nsecsElapsed())) / 1e6;
        std::printf("  push of %lld offline edits: %.0f ms, %d requests (whole run %.0f ms, %lld errors)%s\n",
            qlonglong(ids.size()), pushedMs, posts, pushed.ms, qlonglong(engine->lastErrors().size()),
            pushed.failure.isEmpty() ? "" : qPrintable(u" FAILED: "_s + pushed.failure));
        std::fflush(stdout);
        pushMs.push_back(pushedMs);
        (void)shown;
        await(db->close());
    }
    std::printf(
        "\nmedians of %d runs: first sync no list %.0f ms, list open %.0f ms, ratio %.2fx, %.0f rows/s, "
        "longest gap %.0f ms; pull of %d changed %.0f ms, longest gap %.0f ms; push of %d edits %.0f ms\n",
        runs, median(closedMs), median(openMs), median(ratios), median(rates), median(openGaps), changed,
        median(changedMs), median(changedGaps), edits, median(pushMs));
    if (inOneGoToo)
        std::printf("merges in one go, medians: first sync with the list open %.0f ms, longest gap %.0f ms; "
                    "pull of %d changed, longest gap %.0f ms\n",
            median(oneGoOpenMs), median(oneGoOpenGaps), changed, median(oneGoChangedGaps));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype dirAt = args.indexOf(u"--standin-dir"_s);
    if (dirAt < 0 || dirAt + 1 >= args.size())
        fail(u"usage: sync_bench --standin-dir DIR (a stand-in started by scripts/backend --background)"_s);
    const StandIn standIn = readStandIn(args.at(dirAt + 1));

    SupabaseClientOptions options;
    options.url = QUrl(standIn.url);
    options.anonKey = standIn.anonKey;
    options.requestTimeout = std::chrono::minutes(5);
    SupabaseClient client(options);
    const Account account = signUp(client);
    const auto option = [&args](const QString &name, int fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
    };
    if (args.contains(u"--clinic-scale"_s))
        return runAtScale(standIn, client, account, option(u"--clinic-scale"_s, 5), option(u"--runs"_s, 5),
            option(u"--changed"_s, 20'000), option(u"--edits"_s, 10'000), args.contains(u"--in-one-go"_s));
    QElapsedTimer seedTimer;
    seedTimer.start();
    seed(standIn, account.clinicId, account.userId);
    std::printf("cores: %d\nseeded 165,000 rows in %.1f s\n", QThread::idealThreadCount(),
        double(seedTimer.elapsed()) / 1000);

    int requests = 0;
    QObject::connect(
        &client, &SupabaseClient::requestStarted, [&requests](const HttpRequest &) { ++requests; });

    QTemporaryDir dir;
    const auto db = freshDatabase(dir);
    const auto engine = engineOver(db, client);
    QElapsedTimer timer;
    timer.start();
    await(engine->syncAll(account.clinicId, account.userId));
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const int firstRequests = requests;

    qsizetype rows = 0;
    double fetchMs = 0;
    double mergeMs = 0;
    std::printf("\nfirst run: %.0f ms, %d requests\n  table                 rows   fetch ms   merge ms\n",
        firstMs, firstRequests);
    for (const auto &f : engine->lastPullFigures()) {
        rows += f.rows;
        fetchMs += double(f.fetchNs) / 1e6;
        mergeMs += double(f.mergeNs) / 1e6;
        if (f.rows > 0)
            std::printf("  %-18s %7lld %10.0f %10.0f\n", qPrintable(f.table), qlonglong(f.rows),
                double(f.fetchNs) / 1e6, double(f.mergeNs) / 1e6);
    }
    std::printf("  pull:  %lld rows in %.0f ms = %.0f rows/s\n", qlonglong(rows), fetchMs,
        double(rows) / fetchMs * 1000);
    std::printf("  merge: %lld rows in %.0f ms = %.0f rows/s\n", qlonglong(rows), mergeMs,
        double(rows) / mergeMs * 1000);

    // Where a page's time goes: the first and the last page of the visits, and the last one
    // converted into records as the pull does.
    const auto pageMs = [&client](qint64 offset, bool convert) {
        QElapsedTimer pageTimer;
        pageTimer.start();
        const QCborValue page
            = await(client.from(u"visits"_s)
                        .select()
                        .gt(u"updated_at"_s, SyncService::initialWatermark().toUtcIso8601String())
                        .order(u"updated_at"_s, SortOrder::Descending, NullsOrder::Last)
                        .offset(offset)
                        .limit(RemoteTable::pageSize)
                        .get());
        const double fetched = double(pageTimer.nsecsElapsed()) / 1e6;
        if (convert) {
            for (const QCborValue &row : page.toArray())
                (void)Visit::fromJson(row.toMap());
        }
        return std::pair(fetched, double(pageTimer.nsecsElapsed()) / 1e6 - fetched);
    };
    const auto firstPage = pageMs(0, false);
    const auto lastPage = pageMs(59'500, true);
    std::printf("  one page of 500 visits: %.0f ms at offset 0, %.0f ms at offset 59,500, of which %.1f ms "
                "turning it into records\n",
        firstPage.first, lastPage.first, lastPage.second);

    // The same rows as plain local upserts into new files. The machine is shared: each round
    // merges a fresh first sync and then upserts the same rows, so that both forms of a round meet
    // the same load; the ratio is the median of the rounds' ratios.
    struct Companions
    {
        QList<PatientsTableCompanion> patients;
        QList<VisitsTableCompanion> visits;
        QList<MedicinesTableCompanion> medicines;
        QList<PrescriptionsTableCompanion> prescriptions;
        QList<PrescriptionItemsTableCompanion> items;
    };
    const Companions companions { companionsOf(*db, db->patientsTable()),
        companionsOf(*db, db->visitsTable()), companionsOf(*db, db->medicinesTable()),
        companionsOf(*db, db->prescriptionsTable()), companionsOf(*db, db->prescriptionItemsTable()) };
    const auto plainMs = [&companions] {
        double eachMs = 0;
        double batchMs = 0;
        const auto add = [&](std::pair<double, double> times) {
            eachMs += times.first;
            batchMs += times.second;
        };
        add(plainUpsertMs(companions.patients, [](AppDatabase &d) { return d.patientsTable(); }));
        add(plainUpsertMs(companions.visits, [](AppDatabase &d) { return d.visitsTable(); }));
        add(plainUpsertMs(companions.medicines, [](AppDatabase &d) { return d.medicinesTable(); }));
        add(plainUpsertMs(companions.prescriptions, [](AppDatabase &d) { return d.prescriptionsTable(); }));
        add(plainUpsertMs(companions.items, [](AppDatabase &d) { return d.prescriptionItemsTable(); }));
        return std::pair(eachMs, batchMs);
    };
    const auto mergeOfFreshSync = [&] {
        QTemporaryDir roundDir;
        const auto roundDb = freshDatabase(roundDir);
        const auto roundEngine = engineOver(roundDb, client);
        await(roundEngine->syncAll(account.clinicId, account.userId));
        double ms = 0;
        for (const auto &f : roundEngine->lastPullFigures())
            ms += double(f.mergeNs) / 1e6;
        await(roundDb->close());
        return ms;
    };
    const qsizetype roundsAt = args.indexOf(u"--rounds"_s);
    const int rounds
        = roundsAt >= 0 && roundsAt + 1 < args.size() ? std::max(0, args.at(roundsAt + 1).toInt()) : 3;
    std::vector<double> eachRatios;
    std::vector<double> batchRatios;
    for (int round = 0; round < rounds; ++round) {
        const double merged = round == 0 ? mergeMs : mergeOfFreshSync();
        const auto [eachMs, batchMs] = plainMs();
        std::printf(
            "  round %d: merge %.0f ms, plain upsert %.0f ms one by one, %.0f ms in one transaction per "
            "table: %.2fx, %.2fx\n",
            round + 1, merged, eachMs, batchMs, merged / eachMs, merged / batchMs);
        eachRatios.push_back(merged / eachMs);
        batchRatios.push_back(merged / batchMs);
    }
    // With 0 rounds only the first and the second run are timed.
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("  merge against the plain upsert, median of %d rounds: %.2fx (one by one), %.2fx (one "
                "transaction)\n",
        rounds, median(eachRatios), median(batchRatios));

    requests = 0;
    timer.restart();
    await(engine->syncAll(account.clinicId, account.userId));
    const double secondMs = double(timer.nsecsElapsed()) / 1e6;
    qsizetype reread = 0;
    for (const auto &f : engine->lastPullFigures())
        reread += f.rows;
    std::printf(
        "\nsecond run, nothing changed: %.0f ms, %d requests (12 table pulls and the clinic), %lld rows "
        "read again inside the watermark's overlap\n",
        secondMs, requests, qlonglong(reread));
    await(db->close());
    return 0;
}
