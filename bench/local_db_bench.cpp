// Times the interactive local queries on an encrypted file holding 100,000 patients, 300,000
// visits and 20,000 medicines, through the query layer and as the same SQL through the C API.
#include "bench_ids.h"
#include "platform/supabase/supabase_session.h"
#include "services/local_db/app_database.h"
#include "services/local_db/patient_search_index.h"
#include "services/local_db/pending_changes_count.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/keychain_secure_store.h"
#include "services/local_db/platform/secure_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::bench::benchRowId;

namespace {

// The three counts fix the size of the test data: `fill` writes 420,000 rows in all, and the
// printed header line reports them. Figures from runs with other counts can't be compared, since
// the scans grow with the rows.
constexpr int patientCount = 100'000;
constexpr int visitCount = 300'000;
constexpr int medicineCount = 20'000;
// Kept odd so that the element at size / 2 is the true middle: with 31 sorted times, index 15 has
// fifteen values on either side.
constexpr int runs = 31;
// One clinic id for every row written here, so a filter on the clinic excludes nothing and the
// searches face the full table.
const QString clinic = u"clinic-1"_s;

// Lets plain functions use the asynchronous calls: a small coroutine awaits the task and stores
// its answer, while `waitFor` keeps events running until it has finished. The closure is a
// temporary that lives to the end of that full statement, so its captured references stay valid
// throughout. A QCoreApplication must exist before the first call.
template<class T>
T await(QCoro::Task<T> task)
{
    // An optional, so that T needs no default constructor; it is filled by the time `waitFor`
    // returns normally.
    std::optional<T> result;
    QCoro::waitFor([&]() -> QCoro::Task<> { result = co_await std::move(task); }());
    return std::move(*result);
}

// Calls `work` once untimed and then `runs` times timed, 32 calls in all. Work that changes state,
// such as the write in the live-list measurement, must therefore bear being repeated and counts
// the untimed call too.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    work(); // warm the page cache
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        // Nanoseconds divided by 1e6 keep the fraction of a millisecond, which whole-millisecond
        // timing would lose: 250,000 ns is stored as 0.25.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// The same statement straight through the C API, every column read as the layer reads it.
qint64 rawRows(sqlite3 *db, const QString &sql, const QList<SqlValue> &arguments)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr);
    // SQLite numbers its parameters from 1 while the list starts at 0, hence i + 1. An argument
    // that holds neither text nor an integer is left unbound, which SQLite reads as NULL.
    for (int i = 0; i < int(arguments.size()); ++i) {
        if (const auto *text = std::get_if<QString>(&arguments.at(i))) {
            const QByteArray value = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy. `value` dies at the end of this
            // branch, long before the statement is stepped, so a borrowed pointer would dangle.
            sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        } else if (const auto *number = std::get_if<qint64>(&arguments.at(i))) {
            sqlite3_bind_int64(statement, i + 1, *number);
        }
    }
    qint64 rows = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // The values are converted and thrown away on purpose: turning UTF-8 into a QString is
        // part of the cost the layer pays, and leaving it out would make the raw side look faster
        // than a usable read.
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                (void)QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                    sqlite3_column_bytes(statement, c));
            else
                (void)sqlite3_column_int64(statement, c);
        }
        ++rows;
    }
    // Releases the statement after each run; SQLite refuses an ordinary close while statements are
    // still open on the connection.
    sqlite3_finalize(statement);
    return rows;
}

// Writes the whole data set through the layer's own upserts inside a single transaction, so the
// 420,000 rows share one commit instead of paying for one each. Ids come from `benchRowId` with a
// different kind per table (1, 2 and 5), which lets visits name their patients by number alone.
void fill(AppDatabase &db, SqlConnection &connection)
{
    // A fixed start keeps the dates the same in every run. Patients come one a minute and visits
    // one every 20 seconds, so both series cover the same 6,000,000 seconds, about 69 days.
    const DateTime base = DateTime::fromSecondsSinceEpoch(1'600'000'000);
    const QStringList names
        = { u"Amina"_s, u"Bilal"_s, u"Sara"_s, u"Usman"_s, u"Hira"_s, u"Zain"_s, u"Fatima"_s };
    QCoro::waitFor(db.transaction([&]() -> QCoro::Task<> {
        for (int i = 0; i < patientCount; ++i) {
            // The number after the name is a shuffled one: 7919 shares no factor with 100,000, so
            // i * 7919 % 100'000 takes each value from 0 to 99,999 once. Patient 1 gets 7919,
            // patient 2 gets 15838 and patient 13 gets 2947, so neighbours in time aren't
            // neighbours by name.
            auto patient = PatientsTableCompanion::insert({ .id = benchRowId(1, i),
                .clinicId = clinic,
                // One patient in 10,000 has a rare name: the rare-fragment search finds ten.
                .fullName = (i % 10'000 == 5'000 ? u"Qudsia"_s : names[i % names.size()]) + u' '
                    + QString::number(i * 7919 % 100'000),
                .mobile = u"03%1"_s.arg(i * 104'729 % 1'000'000'000, 9, 10, QChar(u'0')),
                .createdAt = base.addSecs(i * 60),
                .updatedAt = base.addSecs(i * 60) });
            // Padded to six digits, so patient 42 becomes P-000042 and the numbers have equal
            // length up to the last one, P-099999.
            patient.patientNumber = u"P-%1"_s.arg(i, 6, 10, QChar(u'0'));
            patient.cnic = u"35202-%1"_s.arg(i, 7, 10, QChar(u'0'));
            // Marks 1,000 of the 100,000 patients as inserted locally; the visits below do the
            // same for 1,500 of 300,000. This leaves the pending count a few matches among many
            // rows that don't match.
            patient.localOp = i % 100 == 0 ? u"insert"_s : u"none"_s;
            // The write is awaited before the loop goes on, so rows are stored in order and
            // `patient` outlives the call that uses it.
            auto write = db.upsertRow(db.patientsTable(), patient);
            co_await std::move(write);
        }
        // The remainder gives every patient three visits: patient 7 has visits 7, 100,007 and
        // 200,007. The patients were written first, so the id a visit refers to is already in the
        // table.
        for (int i = 0; i < visitCount; ++i) {
            auto visit = VisitsTableCompanion::insert({ .id = benchRowId(2, i),
                .clinicId = clinic,
                .patientId = benchRowId(1, i % patientCount),
                .visitDate = base.addSecs(i * 20),
                .createdAt = base.addSecs(i * 20),
                .updatedAt = base.addSecs(i * 20) });
            visit.chiefComplaint = u"Fever and cough"_s;
            visit.localOp = i % 200 == 0 ? u"insert"_s : u"none"_s;
            auto write = db.upsertRow(db.visitsTable(), visit);
            co_await std::move(write);
        }
        for (int i = 0; i < medicineCount; ++i) {
            auto medicine = MedicinesTableCompanion::insert({ .id = benchRowId(5, i),
                .clinicId = clinic,
                .medicineName = u"Medicine "_s + QString::number(i),
                .createdAt = base,
                .updatedAt = base });
            // Stock runs through 0 to 49, each value held by 400 medicines. Against the threshold
            // of 10 that puts 4,000 medicines below it and 400 exactly on it.
            medicine.stockQuantity = i % 50;
            medicine.lowStockThreshold = 10;
            auto write = db.upsertRow(db.medicinesTable(), medicine);
            co_await std::move(write);
        }
    }));
    (void)connection;
}

/// Medians of two forms timed in turn, round after round, so that a change of the machine's
/// load falls on both alike; the ratio is the median of the rounds' ratios.
struct Paired
{
    double first;
    double second;
    // Above 1 means the first form is slower. It needn't equal first / second: rounds of 10/5,
    // 12/3 and 20/10 have ratios 2, 4 and 2, median 2, while the medians 12 and 5 would give 2.4.
    double ratio;
};

// Runs both forms once untimed, so that neither is charged for filling caches, and then times them
// back to back in each round. `rounds` must be at least 1, because the medians index into the
// collected values.
Paired pairedMs(const std::function<void()> &first, const std::function<void()> &second, int rounds = runs)
{
    first();
    second();
    std::vector<double> a, b, ratios;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        first();
        a.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        second();
        b.push_back(double(timer.nsecsElapsed()) / 1e6);
        ratios.push_back(a.back() / b.back());
    }
    // Takes its vector by value, so sorting happens on a copy and the three sample lists keep
    // their round order.
    const auto mid = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return { mid(a), mid(b), mid(ratios) };
}

/// The search through the trigram index against the same query as a plain scan.
void indexedAgainstPlainSearch(AppDatabase &db)
{
    const auto &patients = db.patientsTable();
    // Builds the unindexed form of the search for one fragment. The pattern starts with a
    // wildcard, so an ordinary index on a name or number can't narrow it and the rows of the
    // clinic have to be compared one by one.
    const auto plainSearch = [&](const QString &text) {
        const QString pattern = u'%' + text + u'%';
        return db.select(patients)
            .where(columnEquals(patients.clinicId(), clinic)
                && (columnLike(patients.fullName(), pattern) || columnLike(patients.mobile(), pattern)
                    || columnLike(patients.patientNumber(), pattern) || columnLike(patients.cnic(), pattern)))
            .orderBy(patients.createdAt(), SortOrder::Descending);
    };
    std::printf("\nsearch, trigram index / plain scan (medians of %d interleaved rounds, ms):\n", runs);
    // The fragments differ in how much they match in the filled data: "ami" sits in Amina, about
    // 14,000 patients; "Quds" in the ten rare names; "4471" may turn up in the digits of any
    // searched column; "xyzq" occurs nowhere and shows the cost of finding nothing.
    for (const QString &text : { u"ami"_s, u"Quds"_s, u"4471"_s, u"xyzq"_s }) {
        const auto indexed = db.watchPatients(clinic, text);
        const auto plain = plainSearch(text);
        // Overwritten by each indexed run, so the line printed below shows the row count of the
        // last one.
        qsizetype rows = 0;
        const Paired p
            = pairedMs([&] { rows = await(indexed.first()).size(); }, [&] { (void)await(plain.get()); });
        std::printf("  \"%s\" (%lld rows): %8.2f / %8.2f = %.2fx\n", qPrintable(text), qlonglong(rows),
            p.first, p.second, p.ratio);
    }
}

/// The figures of the dashboard and the reports summary as the screens read them.
void figuresAndSearch(AppDatabase &db)
{
    // Needs a filled database, as do the figures after it; main calls this once the timed writes
    // are done.
    indexedAgainstPlainSearch(db);
    std::printf("\nfigures (median of %d runs, ms):\n", runs);
    std::printf("  dashboard patient figures:  %7.2f\n",
        medianMs([&] { (void)await(db.patientDashboardStats(clinic)); }));
    std::printf("  today's visits:             %7.2f\n",
        medianMs([&] { (void)await(db.todayVisitsCountLocal(clinic)); }));
    std::printf(
        "  visit types, 30 days:       %7.2f\n", medianMs([&] { (void)await(db.visitTypeCounts(clinic)); }));
    std::printf("  appointments per day, 14:   %7.2f\n",
        medianMs([&] { (void)await(db.appointmentsPerDay(clinic)); }));
    std::printf("  low-stock count:            %7.2f\n",
        medianMs([&] { (void)await(db.watchLowStockCount(clinic).first()); }));
    // The same instant `fill` starts from, so the range up to now takes in every row it wrote.
    // Those rows end about 69 days later, which is why a summary of a recent period meets the same
    // tables with far fewer matches.
    const DateTime start = DateTime::fromSecondsSinceEpoch(1'600'000'000);
    std::printf("  reports summary, local, whole history: %7.2f\n",
        medianMs([&] { (void)await(db.localReportsSummary(clinic, start, Clock::system().now())); }));
    std::printf("  reports summary, local, this month:    %7.2f\n",
        medianMs([&] { (void)await(db.localReportsSummary(clinic)); }));
}

/// The search index's check as an opening makes it, on a connection whose page cache is empty,
/// against the two counts (keys and patients) it made before; each on a new opening in turns.
void searchIndexCheckAtOpening(
    const std::shared_ptr<InMemorySecureStore> &store, const std::shared_ptr<FixedDocumentsFolder> &folder)
{
    // Opens the database afresh, times `work` alone and closes again. The opening itself stays
    // outside the timer. SQLite's page cache belongs to the connection and starts empty, though
    // the operating system may still hold the file's pages in memory.
    const auto onNewOpening = [&](const std::function<void(SqlConnection &)> &work) {
        AppDatabase db(store, folder, Clock::system());
        SqlConnection &connection = *await(db.openedConnection());
        QElapsedTimer timer;
        timer.start();
        work(connection);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // Waits for the close before returning, so two openings of the file never overlap within
        // these rounds.
        QCoro::waitFor(db.close());
        return ms;
    };
    std::vector<double> check, counts;
    // Nine rounds, the two kinds alternating; index 9 / 2 = 4 picks the fifth of the sorted times.
    for (int i = 0; i < 9; ++i) {
        check.push_back(onNewOpening([](SqlConnection &c) { (void)PatientSearchIndex::ensure(c); }));
        // SQLite keeps no stored row total, so COUNT(*) walks a whole b-tree and its cost grows
        // with the table.
        counts.push_back(onNewOpening([](SqlConnection &c) {
            (void)c.select(u"SELECT COUNT(*) FROM \"patient_search_keys\";"_s);
            (void)c.select(u"SELECT COUNT(*) FROM \"patients_table\";"_s);
        }));
    }
    std::sort(check.begin(), check.end());
    std::sort(counts.begin(), counts.end());
    std::printf("\nsearch index check on a new opening (cold page cache, median of 9 in turns): %.3f ms; "
                "the two counts it made before: %.2f ms\n",
        check[check.size() / 2], counts[counts.size() / 2]);
}

/// 20,000 new patients written in one transaction, as a first sync merges them: into a file
/// whose search index the triggers keep row by row, into one where the merge defers the index's
/// upkeep to the end of the batch (`PatientSearchIndex::BulkScope`, as the sync does), and into
/// one without the index, in turns.
void bulkInsertWithAndWithoutSearchIndex()
{
    constexpr int batch = 20'000;
    constexpr int rounds = 5;
    // Declared before the databases, so it is destroyed after them and the folder is removed when
    // nothing uses its files any more.
    QTemporaryDir dir;
    // The positions carry meaning further down: 0 is the trigger form, 1 the deferred one and 2
    // the baseline without the index. Reordering the list would silently swap the results.
    const QStringList forms = { u"triggers"_s, u"deferred"_s, u"without"_s };
    std::vector<std::unique_ptr<AppDatabase>> dbs;
    for (const QString &form : forms) {
        QDir(dir.path()).mkpath(form);
        // Each form has its own key store and its own folder, so the three files share nothing and
        // grow side by side.
        dbs.push_back(std::make_unique<AppDatabase>(std::make_shared<InMemorySecureStore>(),
            std::make_shared<FixedDocumentsFolder>(dir.filePath(form)), Clock::system()));
        (void)await(dbs.back()->openedConnection());
    }
    // Has to follow the opening, as it works on the open connection; from here on the third file
    // takes the same writes with no search index to maintain.
    PatientSearchIndex::drop(*await(dbs[2]->openedConnection()));
    // `insert` captures this variable by reference and the loop below counts with it, not with one
    // of its own. That gives each round fresh ids such as r0-17 and r1-17; with a fixed prefix,
    // later rounds would upsert existing rows instead of adding new ones.
    int round = 0;
    const auto insert = [&](AppDatabase &db, bool deferred) {
        const QString prefix = u"r%1-"_s.arg(round);
        QCoro::waitFor(db.transaction([&]() -> QCoro::Task<> {
            auto opening = db.openedConnection();
            SqlConnection *connection = co_await std::move(opening);
            // Empty for the two forms that don't defer. Where it is set, it has to span all the
            // upserts, so it is declared outside the loop.
            std::optional<PatientSearchIndex::BulkScope> scope;
            if (deferred)
                scope.emplace(*connection);
            for (int i = 0; i < batch; ++i) {
                const DateTime at = DateTime::fromSecondsSinceEpoch(1'600'000'000 + i);
                // Every name starts with "Patient", which is what allows the match count at the
                // end to be compared with the number of patients.
                auto patient = PatientsTableCompanion::insert({ .id = prefix + QString::number(i),
                    .clinicId = clinic,
                    .fullName = u"Patient "_s + QString::number(i * 7919 % 100'000),
                    .mobile = u"03%1"_s.arg(i * 104'729 % 1'000'000'000, 9, 10, QChar(u'0')),
                    .createdAt = at,
                    .updatedAt = at });
                patient.patientNumber = u"P-%1"_s.arg(i, 6, 10, QChar(u'0'));
                auto write = db.upsertRow(db.patientsTable(), patient);
                co_await std::move(write);
            }
            // Finishes inside the transaction, so the one refresh of the index is committed
            // together with the rows and its time is part of the measured insert.
            if (scope)
                scope->finish();
        }));
    };
    // Three lists of times but two of ratios, because the baseline isn't compared with itself.
    std::vector<std::vector<double>> times(forms.size()), ratios(2);
    for (round = 0; round < rounds; ++round) {
        // The three forms take turns within a round, so they are compared at the same file size:
        // in round 3, counted from 0, each file starts with 60,000 patients.
        for (size_t f = 0; f < dbs.size(); ++f) {
            QElapsedTimer timer;
            timer.start();
            insert(*dbs[f], f == 1);
            times[f].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Waits until the round is complete, since the divisor is the baseline's time from this
        // same round and that form runs last.
        for (size_t f = 0; f < 2; ++f)
            ratios[f].push_back(times[f].back() / times[2].back());
    }
    const auto mid = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Adds the write-ahead log to the main file, because recently committed pages may still be
    // there and not yet in the database itself. QFileInfo reports 0 for a file that doesn't exist,
    // so a missing log adds nothing.
    const auto fileSize = [&](const QString &sub) {
        return QFileInfo(QDir(dir.filePath(sub)).filePath(AppDatabase::fileName)).size()
            + QFileInfo(QDir(dir.filePath(sub)).filePath(AppDatabase::fileName + u"-wal"_s)).size();
    };
    std::printf(
        "\n%d new patients in one transaction, %d interleaved rounds (medians, ms):\n", batch, rounds);
    for (size_t f = 0; f < 2; ++f) {
        // Sorted in place so that front and back are the smallest and largest ratio.
        std::sort(ratios[f].begin(), ratios[f].end());
        std::printf("  index kept by %s: %.0f against %.0f without, ratio %.2fx (min %.2fx, max %.2fx)\n",
            f == 0 ? "its triggers row by row" : "one refresh after the batch", mid(times[f]), mid(times[2]),
            mid(ratios[f]), ratios[f].front(), ratios[f].back());
    }
    std::printf("  file after %d patients: %.1f MiB with the index, %.1f MiB without\n", batch * rounds,
        double(fileSize(forms[1])) / 1048576.0, double(fileSize(forms[2])) / 1048576.0);
    // The deferred form must leave the index exact: as many keys as patients, every one found.
    SqlConnection &deferred = *await(dbs[1]->openedConnection());
    // Expects a query with a single integer answer: it reads the first column of the first row.
    const auto count
        = [&](const QString &sql) { return readInteger(deferred.select(sql).front().at(0), u"count"); };
    std::printf("  deferred form: %lld patients, %lld keys, %lld entries matching \"Patient\"\n",
        qlonglong(count(u"SELECT COUNT(*) FROM patients_table;"_s)),
        qlonglong(count(u"SELECT COUNT(*) FROM patient_search_keys;"_s)),
        qlonglong(count(u"SELECT COUNT(*) FROM patient_search WHERE patient_search MATCH '\"Patient\"';"_s)));
    // Closes the files while the temporary folder still exists.
    for (auto &db : dbs)
        QCoro::waitFor(db->close());
}

/// A home folder for `startup_bench --home`: a signed-in session in the running keyring (as
/// "remember me" leaves it), the local database in the home's documents folder made with that
/// keyring's key, the user's profile cached in it, and with `--large` the large clinic.
int prepareHome(const QString &home, bool large)
{
    // This path has to be the documents folder the application finds when it is started with
    // `home` as its home.
    const QString documents = home + u"/Documents"_s;
    QDir().mkpath(documents);
    const auto store = std::make_shared<KeychainSecureStore>();
    AppDatabase db(store, std::make_shared<FixedDocumentsFolder>(documents), Clock::system());
    SqlConnection &connection = *await(db.openedConnection());
    // Without the flag, the profile cached below is the one row this function writes to the
    // database.
    if (large)
        fill(db, connection);
    // The same id goes into the cached profile and the session, which ties the signed-in user to
    // that profile.
    const QString user = u"bench-user"_s;
    (void)await(db.cacheProfile(ProfilesCacheTableCompanion::insert({ .id = user,
        .fullName = u"Bench Admin"_s,
        .email = u"bench@test.tovira"_s,
        .role = u"admin"_s,
        .clinicId = clinic,
        .cachedAt = Clock::system().now() })));
    SupabaseSession session;
    session.accessToken = u"bench-access"_s;
    session.refreshToken = u"bench-refresh"_s;
    // Counted in seconds, so the clock's milliseconds are divided by 1000 first; 30 * 86400 adds
    // 2,592,000 seconds, which puts the expiry thirty days ahead.
    session.expiresAt = Clock::system().now().millisecondsSinceEpoch() / 1000 + 30 * 86400;
    session.user.id = user;
    session.user.email = u"bench@test.tovira"_s;
    // The session goes to the keyring, not into the home folder, so a start with this home has to
    // see the same keyring. A real session kept there under this key would be affected.
    QCoro::waitFor(store->write(u"tovira.supabase_session.v1"_s, session.toStoredText()));
    QCoro::waitFor(db.close());
    std::printf("home %s prepared (%s database)\n", qPrintable(home), large ? "large" : "empty");
    return 0;
}

} // namespace

// Picks one of three short paths or the full run. Preparing a home and the bulk comparison return
// before the large database is made; the search comparison returns after the fill. The full run
// goes from fill to queries, pending count, live list and figures, then closes the file for the
// measurements that open their own.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The option counts only when a folder follows it. Given as the last argument, it is passed
    // over and the ordinary benchmark runs.
    if (const qsizetype at = app.arguments().indexOf(u"--prepare-home"_s);
        at > 0 && at + 1 < app.arguments().size())
        return prepareHome(app.arguments().at(at + 1), app.arguments().contains(u"--large"_s));
    if (app.arguments().contains(u"--bulk-only"_s)) {
        bulkInsertWithAndWithoutSearchIndex();
        return 0;
    }
    // The opening makes the indexes and tunes the connection; these options undo either for
    // a comparison.
    const bool withIndexes = !app.arguments().contains(u"--no-indexes"_s);
    const bool engineDefaults = app.arguments().contains(u"--engine-defaults"_s);
    QTemporaryDir dir;
    const auto store = std::make_shared<InMemorySecureStore>();
    const auto folder = std::make_shared<FixedDocumentsFolder>(dir.path());
    AppDatabase db(store, folder, Clock::system());
    SqlConnection &connection = *await(db.openedConnection());
    // Applied before the fill, so its time reflects these settings as well. SQLite keeps
    // synchronous and cache_size per connection, so they don't carry over to the later openings.
    if (engineDefaults) {
        connection.execute(u"PRAGMA journal_mode = DELETE;"_s);
        connection.execute(u"PRAGMA synchronous = FULL;"_s);
        connection.execute(u"PRAGMA cache_size = -2000;"_s);
    }
    // Dropped while the tables are still empty, so the fill doesn't pay for keeping these indexes
    // either.
    if (!withIndexes) {
        for (const auto &index : db.indexes())
            connection.execute(u"DROP INDEX "_s + quoteIdentifier(index.name) + u';');
    }
    const QString journal = readText(connection.select(u"PRAGMA journal_mode;"_s).front().at(0), u"mode");
    // SQLite reports a cache size given in KiB as a negative number, and the sign is turned for
    // printing: -2000 becomes 2000.
    const qint64 cacheKib = -std::get<qint64>(connection.select(u"PRAGMA cache_size;"_s).front().at(0));

    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(db, connection);
    if (app.arguments().contains(u"--search-only"_s)) {
        indexedAgainstPlainSearch(db);
        QCoro::waitFor(db.close());
        return 0;
    }
    std::printf("cores: %d\njournal: %s, page cache: %lld KiB\nindexes: %s\nfill (%d patients, %d visits, "
                "%d medicines, encrypted): %.0f ms\n",
        QThread::idealThreadCount(), qPrintable(journal), qlonglong(cacheKib), withIndexes ? "yes" : "no",
        patientCount, visitCount, medicineCount, double(fillTimer.elapsed()));

    const auto &patients = db.patientsTable();
    // The search as a plain scan (the trigram index's form is timed against it further on).
    const QString pattern = u"%ami%"_s;
    const auto searchQuery
        = db.select(patients)
              .where(columnEquals(patients.clinicId(), clinic)
                  && (columnLike(patients.fullName(), pattern) || columnLike(patients.mobile(), pattern)
                      || columnLike(patients.patientNumber(), pattern)
                      || columnLike(patients.cnic(), pattern)))
              .orderBy(patients.createdAt(), SortOrder::Descending);
    // An empty search text gives the list of newest patients; the raw statement below carries a
    // limit of 20 to match it.
    const auto newestQuery = db.watchPatients(clinic, u""_s);
    const double search = medianMs([&] { (void)await(searchQuery.get()); });
    const double newest = medianMs([&] { (void)await(newestQuery.first()); });

    // The same statements the layer runs, straight through the C API.
    const auto searchSql = searchQuery.sql();
    const auto newestSql = db.select(patients)
                               .where(columnEquals(patients.clinicId(), clinic))
                               .orderBy(patients.createdAt(), SortOrder::Descending)
                               .limit(20)
                               .sql();
    // The arguments follow the order of the placeholders: the clinic first, then the pattern once
    // for each of the four searched columns.
    const double rawSearch = medianMs([&] {
        (void)rawRows(connection.handle(), searchSql, { clinic, pattern, pattern, pattern, pattern });
    });
    const double rawNewest = medianMs([&] { (void)rawRows(connection.handle(), newestSql, { clinic }); });
    // Where the search's time goes: the filter over every row of the clinic alone, and the same
    // search scanning the table in its own order and sorting the matches.
    const QList<SqlValue> searchArguments { clinic, pattern, pattern, pattern, pattern };
    const QString from = u" FROM \"patients_table\""_s;
    // Cuts the layer's own SQL from its FROM up to the ORDER BY and puts a count in front. The
    // WHERE part stays whole, so the same five arguments fit. The cut relies on the table name
    // being quoted exactly as in `from`.
    const QString filterOnlySql
        = u"SELECT count(*)"_s + searchSql.mid(searchSql.indexOf(from)).section(u" ORDER BY"_s, 0, 0);
    // NOT INDEXED, placed right after the table name, forbids SQLite to use an index there, so it
    // reads the table in its own order and sorts the matches afterwards.
    const QString scanSortSql = QString(searchSql).replace(from, from + u" NOT INDEXED"_s);
    const double rawFilterOnly
        = medianMs([&] { (void)rawRows(connection.handle(), filterOnlySql, searchArguments); });
    const double rawScanSort
        = medianMs([&] { (void)rawRows(connection.handle(), scanSortSql, searchArguments); });
    std::printf("search: %s\n", qPrintable(searchSql));

    // The pending count: thirteen counts from scratch until the first total.
    const double pending = medianMs([&] {
        // A new stream in every run, so that the count starts from nothing each time. `got` is
        // declared before the subscription and thus outlives it, which keeps the captured
        // reference valid. The loop polls for events and ends with the first delivery.
        const auto stream = db.watchPendingChangesCount();
        bool got = false;
        const Subscription s = stream.listen([&](const qint64 &) { got = true; });
        while (!got)
            QCoreApplication::processEvents();
    });
    // Runs in step with `pendingSql`: the filter at an index supplies the arguments of the
    // statement at that index, so the two must be appended to together.
    std::vector<SqlExpression> pendingFilters;
    QStringList pendingSql;
    for (const TableDescription *table : db.allSchemaEntities()) {
        const auto &columns = table->columns();
        // Tables without a local_op column have no such marks to count and are passed over.
        if (std::none_of(
                columns.begin(), columns.end(), [](const auto &c) { return c.name() == u"local_op"_s; }))
            continue;
        const SqlExpression filter = pendingRowsFilter(*table);
        pendingSql.append(u"SELECT "_s + table->selectList() + u" FROM "_s + table->fromClause()
            + u" WHERE "_s + filter.sql() + u';');
        pendingFilters.push_back(filter);
    }
    const SqlExpression waiting = waitingLabFileFilter(db.labReportsTable());
    pendingSql.append(u"SELECT "_s + db.labReportsTable().selectList()
        + u" FROM \"lab_reports_table\" WHERE "_s + waiting.sql() + u';');
    pendingFilters.push_back(waiting);
    const double rawPending = medianMs([&] {
        for (qsizetype i = 0; i < pendingSql.size(); ++i)
            (void)rawRows(connection.handle(), pendingSql[i], pendingFilters[size_t(i)].arguments());
    });

    // A live list of the 20 newest delivering again after one write.
    int deliveries = 0;
    const Subscription live = newestQuery.listen([&](const QList<PatientsTableData> &) { ++deliveries; });
    // The first delivery has to be in before the timing starts, or it would be taken for the
    // answer to the first write.
    while (deliveries == 0)
        QCoreApplication::processEvents();
    // Makes the ids new1, new2 and so on, so each write adds a row. With the untimed call, 32
    // patients are added, and the later figures run over them too.
    int written = 0;
    std::vector<double> afterWrite;
    const double redelivery = medianMs([&] {
        // Read before the write, so a delivery that arrives while the write is still being awaited
        // counts as well and the loop below ends at once.
        const int before = deliveries;
        QElapsedTimer sinceWrite;
        auto patient = PatientsTableCompanion::insert({ .id = u"new"_s + QString::number(++written),
            .clinicId = clinic,
            .fullName = u"New Patient"_s,
            .mobile = u"0300"_s,
            .createdAt = Clock::system().now(),
            .updatedAt = Clock::system().now() });
        (void)await(db.upsertRow(db.patientsTable(), patient));
        sinceWrite.start();
        while (deliveries == before)
            QCoreApplication::processEvents();
        afterWrite.push_back(double(sinceWrite.nsecsElapsed()) / 1e6);
    });
    std::sort(afterWrite.begin(), afterWrite.end());

    for (qsizetype i = 0; i < 2; ++i) {
        // Column 3 of SQLite's query plan rows is the readable detail. The plans show whether
        // these statements search an index or scan the table.
        for (const SqlRow &row : connection.select(
                 u"EXPLAIN QUERY PLAN "_s + pendingSql[i], pendingFilters[size_t(i)].arguments()))
            std::printf(
                "plan of pending count %lld: %s\n", qlonglong(i), qPrintable(readText(row.at(3), u"detail")));
    }
    std::printf("median of %d runs, ms (layer / raw C API / ratio):\n", runs);
    std::printf("  patient search, 3 letters, plain scan: %7.2f / %7.2f / %.2fx\n", search, rawSearch,
        search / rawSearch);
    std::printf("    of which the filter alone (count, raw): %7.2f; table scan + sort (raw): %7.2f\n",
        rawFilterOnly, rawScanSort);
    std::printf(
        "  20 newest patients:           %7.2f / %7.2f / %.2fx\n", newest, rawNewest, newest / rawNewest);
    std::printf(
        "  pending count, 13 counts:     %7.2f / %7.2f / %.2fx\n", pending, rawPending, pending / rawPending);
    std::printf("  one write + live re-delivery: %7.2f (of which after the commit: %.2f)\n", redelivery,
        afterWrite[afterWrite.size() / 2]);
    figuresAndSearch(db);
    // Closed before the next step, which opens the same file again through the same store and
    // folder.
    QCoro::waitFor(db.close());
    searchIndexCheckAtOpening(store, folder);
    bulkInsertWithAndWithoutSearchIndex();
    return 0;
}
