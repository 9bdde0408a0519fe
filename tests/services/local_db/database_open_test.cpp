/*
 * Follows one AppDatabase through its life over a real file: made, opened by its first query,
 * shared while it opens, failed, closed. Most tests have the same shape: makeDatabase() gives an
 * object over the fixture's folder and key store, await() drives a task to its end, and after
 * close() a raw connection reads the file with the key found in the store. Objects made in one
 * test share folder and store, so what one leaves behind is where the next begins.
 * folder->requests() counts the runs of the opener, which tells a shared opening from a repeated
 * one.
 */
#include "services/local_db/app_database.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/file_operations.h"
#include "services/local_db/sql/select_query.h"

#include "database_file_support.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tovira {
namespace {

using test::await;

// Compared as a whole list with the names read from the file, so the order counts: a table added
// to the schema needs its entry here at the matching place.
const QStringList creationOrder = { u"patients_table"_s, u"visits_table"_s, u"medicines_table"_s,
    u"prescriptions_table"_s, u"prescription_items_table"_s, u"appointments_table"_s, u"invoices_table"_s,
    u"invoice_items_table"_s, u"lab_reports_table"_s, u"sync_meta_table"_s, u"sync_conflicts_table"_s,
    u"profiles_cache_table"_s, u"clinics_cache_table"_s, u"doctors_table"_s, u"expenses_table"_s,
    u"medicine_dispenses_table"_s, u"sent_pushes_table"_s };

/// A key store whose reads take a moment, so that queries can meet an opening under way.
class SlowSecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the first suspension, so a read that has started but not finished counts
        // too.
        ++reads;
        // Suspends without blocking the thread: the event loop runs on, and other queries or a
        // close can arrive before the key does.
        co_await QCoro::sleepFor(20ms);
        co_return co_await inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override { return inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return inner.remove(key); }

    // Public so that a test can look up the key that was made through this store; the fixture's
    // own store knows nothing of it.
    InMemorySecureStore inner;
    int reads = 0;
};

QStringList declaredIndexNames(const AppDatabase &database)
{
    QStringList names;
    for (const auto &index : database.indexes())
        names.append(index.name);
    // Whole lists are compared, so the order in which the indexes are declared must not matter.
    names.sort();
    return names;
}

/// Everything of the file but its indexes: the tables' definitions and the patient rows.
QStringList tablesAndPatientsOf(RawSqliteConnection &file)
{
    // Both queries sort their rows, so two snapshots of an unchanged file give equal lists. The
    // SQL text is part of each table's line, which makes a changed definition show even when the
    // name stays.
    QStringList lines;
    for (const auto &row :
        file.query(u"SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"_s))
        lines.append(row.value(u"name"_s).toString() + u": "_s + row.value(u"sql"_s).toString());
    for (const auto &row : file.query(u"SELECT * FROM \"patients_table\" ORDER BY \"id\""_s)) {
        QStringList values;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values.append(it.key() + u'=' + it.value().toString());
        lines.append(values.join(u", "_s));
    }
    return lines;
}

// The id is always p1, so two patients from here are the same row. The file mode test writes one
// before and one after reopening and therefore uses upsertRow.
PatientsTableCompanion patientNamed(const QString &name)
{
    const DateTime created = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    return PatientsTableCompanion::insert({ .id = u"p1"_s,
        .clinicId = u"c1"_s,
        .fullName = name,
        .mobile = u"03001234567"_s,
        .createdAt = created,
        .updatedAt = created });
}

// The task starts at the call and runs to its first suspension, so merely calling this begins the
// opening of a database not yet open. It keeps a reference: the database must outlive the task.
QCoro::Task<qint64> countPatients(AppDatabase &database)
{
    SqlConnection *connection = co_await database.openedConnection();
    // A count without grouping gives one row even for an empty table, so front() has something to
    // return.
    co_return std::get<qint64>(
        connection->select(u"SELECT count(*) FROM \"patients_table\";"_s).front().at(0));
}

/// The message of what the task throws, or "no error".
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    // Only the message is kept and a result is dropped. An exception of a type not listed below
    // passes through and fails the test that called.
    try {
        await(std::move(task));
    } catch (const DatabaseStateError &error) {
        return error.message();
    } catch (const SqlError &error) {
        return error.message();
    } catch (const FileOperationError &error) {
        return error.message();
    } catch (const SecureStoreError &error) {
        return error.message();
    }
    return u"no error"_s;
}

using DatabaseOpen = test::DatabaseFolderTest;

// The opening is left to the first query, so an object that is never queried asks for no folder,
// makes no key and leaves no file.
TEST_F(DatabaseOpen, MakingTheObjectTouchesNothing)
{
    auto database = makeDatabase();
    EXPECT_EQ(database->state(), AppDatabase::State::Made);
    EXPECT_EQ(folder->requests(), 0);
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DatabaseOpen, FirstQueryCreatesTheEncryptedFileAtVersionTen)
{
    auto database = makeDatabase();
    EXPECT_EQ(await(countPatients(*database)), 0);
    EXPECT_EQ(database->state(), AppDatabase::State::Open);

    const QString key = storedKey();
    // 32 bytes in Base64 take 11 groups of 4 characters, 44 in all; the last group carries 2 bytes
    // and so ends in one '='.
    EXPECT_EQ(key.size(), 44);
    EXPECT_TRUE(key.endsWith(u'='));
    // An unencrypted SQLite file starts with these 15 characters and a zero byte. The length is
    // given because the text alone would stop before the zero.
    EXPECT_NE(test::contentOf(databasePath()).left(16), QByteArray("SQLite format 3\0", 16));
    // Closed before the raw look, so that what was still in the log is in the main file.
    await(database->close());

    RawSqliteConnection raw = test::openRaw(databasePath(), key);
    EXPECT_EQ(test::tableNamesOf(raw), creationOrder);
    EXPECT_EQ(test::searchIndexTablesOf(raw),
        (QStringList { u"patient_search"_s, u"patient_search_after_delete"_s,
            u"patient_search_after_insert"_s, u"patient_search_after_update"_s, u"patient_search_config"_s,
            u"patient_search_data"_s, u"patient_search_docsize"_s, u"patient_search_idx"_s,
            u"patient_search_keys"_s, u"patient_search_state"_s }));
    EXPECT_EQ(test::userVersionOf(raw), 10);
    EXPECT_EQ(test::columnNamesOf(raw, u"medicines_table"_s).size(),
        int(database->medicinesTable().columns().size()));
    EXPECT_EQ(test::indexNamesOf(raw), declaredIndexNames(*database));
    // Write-ahead logging is recorded in the file itself, so a connection that never asked for it
    // reports it too.
    EXPECT_EQ(raw.query(u"PRAGMA journal_mode;"_s).first().value(u"journal_mode"_s), u"wal"_s);

    // Needs a connection of its own, as the first one has already been unlocked with the right
    // key.
    RawSqliteConnection wrong = RawSqliteConnection::open(databasePath());
    EXPECT_THROW(DatabaseEncryptionService::configureRawDatabase(wrong.handle(), u"another key"_s), SqlError);
}

TEST_F(DatabaseOpen, FileAtTheCurrentVersionGainsItsMissingIndexesAndIsOtherwiseLeftAlone)
{
    // A file at the current version as an earlier build left it: one patient, no index, rollback journal.
    {
        auto first = makeDatabase();
        auto patient = patientNamed(u"Amina Khan"_s);
        patient.localOp = u"insert"_s;
        await(first->upsertRow(first->patientsTable(), patient));
        await(first->close());
    }
    QStringList before;
    {
        RawSqliteConnection raw = test::openRaw(databasePath(), storedKey());
        // The indexes are dropped but the version stays at 10, so the reopening cannot rely on a
        // version step to bring them back.
        for (const auto &index : makeDatabase()->indexes())
            raw.execute(u"DROP INDEX \"%1\";"_s.arg(index.name));
        // Leaving write-ahead logging needs the file to itself, which holds here because the first
        // object has been closed.
        raw.execute(u"PRAGMA journal_mode = DELETE;"_s);
        ASSERT_TRUE(test::indexNamesOf(raw).isEmpty());
        // Taken after the indexes are gone and the journal mode is changed, so the later
        // comparison covers just what the reopening did.
        before = tablesAndPatientsOf(raw);
    }

    auto database = makeDatabase();
    EXPECT_EQ(await(countPatients(*database)), 1);
    await(database->close());
    {
        RawSqliteConnection raw = test::openRaw(databasePath(), storedKey());
        EXPECT_EQ(test::indexNamesOf(raw), declaredIndexNames(*database));
        EXPECT_EQ(tablesAndPatientsOf(raw), before);
        EXPECT_EQ(test::userVersionOf(raw), 10);
    }

    // Once it has them, opening it writes nothing.
    const QByteArray complete = test::contentOf(databasePath());
    // This time bytes are compared, which also catches a write that leaves the definitions and
    // rows as they were.
    auto again = makeDatabase();
    EXPECT_EQ(await(countPatients(*again)), 1);
    await(again->close());
    EXPECT_EQ(test::contentOf(databasePath()), complete);
}

TEST_F(DatabaseOpen, WriteAheadLogIsEncryptedAndGoneAfterTheClose)
{
    auto database = makeDatabase();
    // The database stays open for the next checks: the last close would empty the log into the
    // main file and delete it.
    await(database->upsertRow(database->patientsTable(), patientNamed(u"Zarmeena Qureshi-Haddad"_s)));

    // The committed row sits in the log until a checkpoint; neither file may show it.
    const QByteArray log = test::contentOf(databasePath() + u"-wal"_s);
    // Checked first, since an empty log would pass the search for the name without proving
    // anything.
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains("Zarmeena"));
    EXPECT_FALSE(test::contentOf(databasePath()).contains("Zarmeena"));

    await(database->close());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { AppDatabase::fileName });
    // Shows that the name really was stored, so its absence from the bytes above is due to the
    // encryption.
    RawSqliteConnection raw = test::openRaw(databasePath(), storedKey());
    EXPECT_EQ(raw.query(u"SELECT \"full_name\" FROM \"patients_table\""_s).first().value(u"full_name"_s),
        u"Zarmeena Qureshi-Haddad"_s);
}

// The pages are encrypted, but the files still tell who uses the clinic system, how much and
// when: only their owner reads them, also when an older version left them open to others.
TEST_F(DatabaseOpen, DatabaseFilesAreTheOwnersOnly)
{
    // With this mask a file created in the usual way gets 0644, so 0600 can only come from the
    // code under test. The mask belongs to the whole process and is put back at the end.
    const mode_t previous = ::umask(022);
    // A file that cannot be looked up counts as 0777, so a missing log fails the comparison with
    // 0600 instead of slipping through.
    const auto modeOf = [](const QString &path) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0777u;
    };
    const QStringList files { databasePath(), databasePath() + u"-wal"_s, databasePath() + u"-shm"_s };
    {
        auto database = makeDatabase();
        await(database->upsertRow(database->patientsTable(), patientNamed(u"Amna"_s)));
        for (const QString &file : files)
            EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
        // Done while the database is open, because the close removes the log and its shared memory
        // file. The main file is loosened once more after the close, so the reopening meets it at
        // 0644.
        for (const QString &file : files)
            ::chmod(QFile::encodeName(file).constData(), 0644);
        await(database->close());
    }
    ::chmod(QFile::encodeName(databasePath()).constData(), 0644);
    auto reopened = makeDatabase();
    // The write brings the log and the shared memory file back, so that all three modes can be
    // checked.
    await(reopened->upsertRow(reopened->patientsTable(), patientNamed(u"Bushra"_s)));
    for (const QString &file : files)
        EXPECT_EQ(modeOf(file), 0600u) << "after reopening " << file.toStdString();
    ::umask(previous);
}

TEST_F(DatabaseOpen, QueriesDuringTheOpeningShareIt)
{
    auto slowStore = std::make_shared<SlowSecureStore>();
    AppDatabase database(slowStore, folder, Clock::system());
    // The database is passed as a parameter because a lambda's captures live in the lambda object
    // and not in the coroutine's frame.
    auto both = [](AppDatabase &db) -> QCoro::Task<bool> {
        // Both tasks are started before either is awaited. The first is suspended inside the
        // opening when the second asks, which the state Opening confirms.
        auto first = db.openedConnection();
        auto second = db.openedConnection();
        EXPECT_EQ(db.state(), AppDatabase::State::Opening);
        SqlConnection *a = co_await std::move(first);
        SqlConnection *b = co_await std::move(second);
        co_return a == b && a->isOpen();
    };
    EXPECT_TRUE(await(both(database)));
    // One request and one key read for two queries: the second waited for the first one's opening
    // instead of starting its own.
    EXPECT_EQ(folder->requests(), 1);
    EXPECT_EQ(slowStore->reads, 1);
}

TEST_F(DatabaseOpen, UnlockingRunsOffTheCallingThreadWhichKeepsServingEvents)
{
    {
        // The file must exist with its key beforehand, so that the measured opening has to unlock
        // stored data and not create it.
        auto first = makeDatabase();
        await(first->insertRow(first->patientsTable(), patientNamed(u"Amina Khan"_s)));
        await(first->close());
    }
    const QString key = storedKey();

    // A timer of this thread keeps firing while the stored file is unlocked (a key derivation of
    // a fifth of a second); a query made meanwhile shares the opening.
    AppDatabase database(store, folder, Clock::system());
    QElapsedTimer clock;
    // Zero is the start of the clock, so the wait for the first tick counts as a gap as well.
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    std::optional<QCoro::Task<SqlConnection *>> joining;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        // Just the first tick asks for the connection; later ticks only measure.
        if (!joining)
            joining.emplace(database.openedConnection());
    });
    // Started before the timer, because each tick reads it.
    clock.start();
    ticks.start();
    EXPECT_EQ(await(countPatients(database)), 1);
    const qint64 opening = clock.elapsed();
    ticks.stop();
    // If no tick came during the opening there is no second task, and the next line would read an
    // empty optional.
    ASSERT_TRUE(joining);
    EXPECT_EQ(await(std::move(*joining)), await(database.openedConnection()));
    // Work on this thread would hold the timer back for nearly the whole opening: of 240 ms
    // perhaps 200 would be one gap, above the limit of 120. Off the thread the gaps stay near 5
    // ms. The limit is relative, so a slow machine moves both sides.
    EXPECT_LT(longestGap, opening / 2) << "opening took " << opening << " ms";
    // One request for each of the two objects; the query made by the timer added none.
    EXPECT_EQ(folder->requests(), 2);
    EXPECT_EQ(storedKey(), key);
    await(database.close());
}

TEST_F(DatabaseOpen, FailedOpenerFailsEveryQueryUntilANewObject)
{
    struct Case
    {
        const char *name;
        std::function<void(DatabaseOpen &)> arrange;
        QString message;
        // A locked database was left untouched, so each query asks the store again.
        bool retried = false;
    };
    const Case cases[] = {
        { "documents folder", [](DatabaseOpen &t) { t.folder->failNext(u"no documents"_s); },
            u"no documents"_s },
        { "key store", [](DatabaseOpen &t) { t.store->failNext(u"keyring locked"_s); },
            DatabaseLockedError::storeMessage, true },
        { "conversion needing attention",
            [](DatabaseOpen &t) {
                // An unencrypted database beside an encrypted copy, here an empty one, cannot be
                // told from an interrupted conversion, so the opener stops.
                t.store->setEntry(DatabaseEncryptionService::keyEntry, u"the key"_s);
                RawSqliteConnection plain = RawSqliteConnection::open(t.databasePath());
                plain.execute(u"CREATE TABLE \"patients_table\" (\"id\" TEXT);"_s);
                QFile(t.databasePath() + DatabaseEncryptionService::encryptedMigrationSuffix)
                    .open(QIODevice::WriteOnly);
            },
            DatabaseEncryptionService::needsAttentionMessage },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // Folder and counter are shared by the cases, so each case counts from where it starts.
        const int requestsBefore = folder->requests();
        auto database = makeDatabase();
        EXPECT_EQ(failureOf(countPatients(*database)), c.message);
        // Without a retry the first failure is kept and given again, with no new request. The
        // locked store had failed once, so the second query opens the file and makes it two
        // requests.
        EXPECT_EQ(failureOf(countPatients(*database)), c.retried ? u"no error"_s : c.message);
        EXPECT_EQ(database->state(), c.retried ? AppDatabase::State::Open : AppDatabase::State::OpenerFailed);
        const int opened = c.retried ? 2 : 1;
        EXPECT_EQ(folder->requests(), requestsBefore + opened);

        // A new object runs the opener again.
        auto next = makeDatabase();
        (void)failureOf(countPatients(*next));
        EXPECT_EQ(folder->requests(), requestsBefore + opened + 1);
        await(database->close());
        await(next->close());
        // Done after both closes. The key goes together with the files, because an encrypted file
        // left without its key would be refused as locked in the next case.
        store->setEntry(DatabaseEncryptionService::keyEntry, QString());
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

TEST_F(DatabaseOpen, KeyThatDoesNotFitFailsTheSetupUntilTheRightKeyIsBack)
{
    // Creates the encrypted file and its key, which the test then swaps in the store.
    await(makeDatabase()->openedConnection());
    const QString key = storedKey();
    store->setEntry(DatabaseEncryptionService::keyEntry, u"a key of another machine"_s);

    auto database = makeDatabase();
    EXPECT_EQ(failureOf(countPatients(*database)), DatabaseLockedError::keyMessage);
    // Unlike OpenerFailed, this state is not final: the same object tries again at its next query.
    EXPECT_EQ(database->state(), AppDatabase::State::SetupFailed);

    // The next query reads the key again and opens the file with it.
    store->setEntry(DatabaseEncryptionService::keyEntry, key);
    EXPECT_EQ(await(countPatients(*database)), 0);
    EXPECT_EQ(database->state(), AppDatabase::State::Open);
    // One request by the object that made the file, one by the failed opening and one by the
    // repeated one.
    EXPECT_EQ(folder->requests(), 3);
}

TEST_F(DatabaseOpen, ClosedObjectFailsEveryQuery)
{
    auto database = makeDatabase();
    EXPECT_EQ(await(countPatients(*database)), 0);

    bool streamDone = false;
    int deliveries = 0;
    const Subscription subscription = SelectQuery(database.get(), database->patientsTable())
                                          .watch()
                                          .listen([&deliveries](const auto &) { ++deliveries; }, {},
                                              [&streamDone] { streamDone = true; });

    await(database->close());
    // Checked as soon as the close returns, so the stream has to end before the close does.
    EXPECT_TRUE(streamDone);
    EXPECT_NO_THROW(await(database->close()));
    EXPECT_EQ(database->state(), AppDatabase::State::Closed);
    // Asked twice, since a failed query must not bring the object back to a state in which it
    // would open again.
    EXPECT_EQ(failureOf(countPatients(*database)), AppDatabase::closedMessage);
    EXPECT_EQ(failureOf(countPatients(*database)), AppDatabase::closedMessage);

    // Closing a never-opened object leaves the file alone and still closes it.
    auto unopened = makeDatabase();
    // Taken here because the counter already holds the first object's opening.
    const int requests = folder->requests();
    await(unopened->close());
    EXPECT_EQ(failureOf(countPatients(*unopened)), AppDatabase::closedMessage);
    EXPECT_EQ(folder->requests(), requests);

    // A new object over the same file works.
    EXPECT_EQ(await(countPatients(*makeDatabase())), 0);
}

TEST_F(DatabaseOpen, CloseDuringTheOpeningWaitsForItAndFailsItsQuery)
{
    // The pass that stops during the opener goes first: it leaves no file, so the second pass also
    // starts with a new database.
    for (const bool unlocking : { false, true }) {
        SCOPED_TRACE(unlocking ? "during the unlocking" : "during the opener");
        auto slowStore = std::make_shared<SlowSecureStore>();
        AppDatabase database(slowStore, folder, Clock::system());
        auto run = [](AppDatabase &db, bool waitForOpener) -> QCoro::Task<QString> {
            // Starts the opening and leaves it suspended; the task is kept so that its failure can
            // be collected after the close.
            auto query = countPatients(db);
            if (waitForOpener) {
                // The opener has handed over to the unlocking, which is under way by the next turn.
                co_await qCoro(&db, &AppDatabase::openerFinished);
                co_await QCoro::sleepFor(0ms);
            }
            // Awaited before the query: the close has to wait for the opening by itself, without
            // anyone driving the query.
            co_await db.close();
            try {
                co_await std::move(query);
            } catch (const DatabaseStateError &error) {
                co_return error.message();
            }
            co_return u"no error"_s;
        };
        EXPECT_EQ(await(run(database, unlocking)), AppDatabase::closedMessage);
        EXPECT_EQ(database.state(), AppDatabase::State::Closed);
        if (!unlocking) {
            // The close came while the key was still being read, so the file was never created and
            // there is nothing to inspect.
            EXPECT_FALSE(QFile::exists(databasePath()));
            continue;
        }
        // The file was opened and is closed again: the engine removed its log with the last close.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { AppDatabase::fileName });
        RawSqliteConnection raw = test::openRaw(
            databasePath(), slowStore->inner.entries().value(DatabaseEncryptionService::keyEntry));
        // The version is in place, so the close let the setup finish instead of cutting it off
        // halfway.
        EXPECT_EQ(test::userVersionOf(raw), AppDatabase::schemaVersion);
    }
}

} // namespace
} // namespace tovira
