/*
 * Checks how the database key is made and kept, and how an unencrypted SQLite file is turned into
 * an encrypted one, also after a crash halfway. The state of a conversion lies in the files alone:
 * which suffixes exist beside the main path, and whether each file has the plain header. The tests
 * therefore build such a set of files by hand with makeDatabase(), run the pass through prepare(),
 * and compare bytes, row counts, versions and the names left in the folder. Row counts matter
 * beyond the checks, as the pass itself weighs a leftover file by them.
 */
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/raw_sqlite_connection.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/database_encryption_service.h"

#include "database_file_support.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using Service = DatabaseEncryptionService;

// Holds single quotes on purpose: the key is put into SQL text, where a quote that is not doubled
// would end the literal early.
const QString key = u"k3y-with-'quote'_aaaaaaaaaaaaaaaaaaaaaaaaaaa="_s;

/// Writes a database at `path` with `rows` rows in each of the given counted tables.
void makeDatabase(const QString &path, std::optional<QString> withKey, int rows,
    const QStringList &tables = Service::countedTables, int userVersion = 3)
{
    RawSqliteConnection db = RawSqliteConnection::open(path);
    // The key has to come before the first statement that touches the file. Without a key the file
    // is written unencrypted.
    if (withKey)
        db.execute(u"PRAGMA key = '%1';"_s.arg(Service::_quote(*withKey)));
    // One transaction for everything: the largest file here takes 2400 inserts, each of which
    // would otherwise be committed on its own.
    db.execute(u"BEGIN;"_s);
    for (const QString &table : tables) {
        db.execute(u"CREATE TABLE \"%1\" (\"id\" TEXT NOT NULL, PRIMARY KEY (\"id\"));"_s.arg(table));
        for (int i = 0; i < rows; ++i)
            db.execute(u"INSERT INTO \"%1\" VALUES ('%2');"_s.arg(table).arg(i));
    }
    // A row outside the counted tables: a file with two rows in each of the eight counts 16, not
    // 17.
    db.execute(u"CREATE TABLE \"sync_meta_table\" (\"entity_table\" TEXT NOT NULL);"_s);
    db.execute(u"INSERT INTO \"sync_meta_table\" VALUES ('patients');"_s);
    // A new file has version 0, so a number set here shows whether a conversion carried it over.
    db.execute(u"PRAGMA user_version = %1;"_s.arg(userVersion));
    db.execute(u"COMMIT;"_s);
}

// A file that cannot be opened reads as empty, so where presence matters the tests ask exists() as
// well.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

qint64 userVersion(const QString &path, const QString &withKey)
{
    RawSqliteConnection db = RawSqliteConnection::open(path);
    // A key that does not fit shows only when the file is first read, here by the query that
    // follows.
    db.execute(u"PRAGMA key = '%1';"_s.arg(Service::_quote(withKey)));
    return db.query(u"PRAGMA user_version;"_s).first().value(u"user_version"_s).toLongLong();
}

// Runs the pass with the fixed key and lets its exceptions through; a test that needs another key
// calls the service directly.
void prepare(const QString &path)
{
    test::await(Service::prepareLocalDatabase(path, key));
}

QString needsAttention()
{
    return Service::needsAttentionMessage;
}

class EncryptionServiceTest : public ::testing::Test
{
protected:
    QString path(const QString &suffix = {}) const { return db + suffix; }

    // The apostrophe in the folder name makes each path one that breaks a statement unless it is
    // quoted.
    QTemporaryDir dir { QDir::tempPath() + u"/o'neil-XXXXXX"_s };
    // Must stay below dir: members are initialised in the order of their declaration, and this one
    // asks dir for its path.
    QString db = dir.filePath(u"tovira.sqlite"_s);
};

TEST(DatabaseKey, IsMadeOnceStoredAndReusedAsGiven)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        bool expectNew;
    };
    const Case cases[] = { { "no entry", std::nullopt, true }, { "empty entry", u""_s, true },
        { "entry of any form", u"not base64 at all"_s, false } };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tovira.sqlite"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InMemorySecureStore store;
        // Skipped for the first case, so that the store has no entry at all, which is not the same
        // as an empty one.
        if (c.stored)
            store.setEntry(Service::keyEntry, *c.stored);
        const QString first = test::await(Service::databaseKey(store, path));
        EXPECT_EQ(store.entries().value(Service::keyEntry), first);
        // The second call must find the stored key; a new one would no longer fit a file encrypted
        // with the first.
        EXPECT_EQ(test::await(Service::databaseKey(store, path)), first);
        // A stored text is used whatever its form. Checking it for Base64 would lock out a file
        // that was encrypted with such a key.
        if (!c.expectNew) {
            EXPECT_EQ(first, *c.stored);
            continue;
        }
        EXPECT_EQ(first.size(), 44);
        EXPECT_TRUE(first.endsWith(u'='));
        EXPECT_EQ(first.count(u'='), 1);
        // Decoding fails on a character outside the URL-safe alphabet instead of skipping it, so a
        // key with '+' or '/' would not give 32 bytes.
        const QByteArray decoded = QByteArray::fromBase64(
            first.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_EQ(decoded.size(), 32);
    }

    // Same path, separate stores: the keys must differ, so the key is not derived from the path.
    InMemorySecureStore a;
    InMemorySecureStore b;
    EXPECT_NE(test::await(Service::databaseKey(a, path)), test::await(Service::databaseKey(b, path)));
}

// A missing key beside a file that may be encrypted means that the key was lost. A new key could
// not open that file, and storing it would hide the loss, so the service refuses instead.
TEST_F(EncryptionServiceTest, NoKeyIsMadeWhileAFileMayNeedTheLostOne)
{
    struct Case
    {
        const char *name;
        QString suffix;
        // Says how the file is built, while locked says what is expected. They part in the case of
        // the empty copy, which is not encrypted but still blocks a new key.
        bool encrypted;
        bool locked;
    };
    const Case cases[] = {
        { "encrypted database", QString(), true, true },
        { "encrypted copy of a conversion", Service::encryptedMigrationSuffix, true, true },
        { "rebuilt copy", Service::rebuiltMigrationSuffix, true, true },
        { "encrypted file moved aside", Service::plaintextMigrationSuffix, true, true },
        { "empty encrypted copy", Service::encryptedMigrationSuffix, false, true },
        // An unencrypted file needs no key: it is converted with the new one.
        { "unencrypted database", QString(), false, false },
        { "unencrypted backup", Service::plaintextBackupSuffix, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.suffix);
        if (c.encrypted)
            makeDatabase(file, key, 2);
        else if (c.locked)
            QFile(file).open(QIODevice::WriteOnly);
        else
            makeDatabase(file, std::nullopt, 2);
        const QByteArray before = contentOf(file);
        // An absent entry and an empty one must be treated alike.
        for (const std::optional<QString> &stored :
            { std::optional<QString>(), std::optional<QString>(u""_s) }) {
            // New for each pass, or the key made in the first would be found in the second.
            InMemorySecureStore store;
            if (stored)
                store.setEntry(Service::keyEntry, *stored);
            const auto entriesBefore = store.entries();
            if (c.locked) {
                try {
                    test::await(Service::databaseKey(store, db));
                    // Records a failure without throwing, so the handler below does not take it
                    // for the expected error.
                    ADD_FAILURE() << "a key was made";
                } catch (const DatabaseLockedError &error) {
                    EXPECT_EQ(error.cause(), DatabaseLockedError::Cause::KeyMissing);
                    EXPECT_EQ(error.message(), DatabaseLockedError::keyMessage);
                }
                // Refusing must not touch the store either: an empty entry stays empty and an
                // absent one stays absent.
                EXPECT_EQ(store.entries(), entriesBefore);
            } else {
                EXPECT_EQ(test::await(Service::databaseKey(store, db)).size(), 44);
            }
        }
        EXPECT_EQ(contentOf(file), before);
        // The cases share one folder; a file left here would lock the unencrypted cases further
        // down.
        ASSERT_TRUE(QFile::remove(file));
    }
}

/// A store that has no entries and refuses every write.
class UnwritableSecureStore final : public SecureStore
{
public:
    // Reports no entry, not a failure, so that the service goes on to make a key and reaches the
    // write.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override
    {
        throw SecureStoreError(u"read-only keyring"_s);
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and thrown where the task is awaited, not at the call.
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};

// One store fails on reading, the other on writing. A key that could not be stored must not be
// handed out, since a file encrypted with it could not be opened at the next start.
TEST(DatabaseKey, StoreFailureWritesNothingAndSaysTheStoreCannotBeUsed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tovira.sqlite"_s);
    InMemorySecureStore unreadable;
    unreadable.failReadsOf(Service::keyEntry);
    UnwritableSecureStore unwritable;
    for (SecureStore *store : std::initializer_list<SecureStore *> { &unreadable, &unwritable }) {
        try {
            (void)test::await(Service::databaseKey(*store, path));
            ADD_FAILURE() << "a key was given";
        } catch (const DatabaseLockedError &error) {
            EXPECT_EQ(error.cause(), DatabaseLockedError::Cause::StoreUnavailable);
            EXPECT_EQ(error.message(), DatabaseLockedError::storeMessage);
        }
    }
    // After a failed read the entry might still exist, so nothing may be written over it.
    EXPECT_TRUE(unreadable.entries().isEmpty());
}

TEST(DatabaseEncryption, QuoteDoublesEverySingleQuote)
{
    // The four quotes become eight. In SQL each pair within a literal is read back as one quote.
    EXPECT_EQ(Service::_quote(u"it's 'x''"_s), u"it''s ''x''''"_s);
    EXPECT_EQ(Service::_quote(u"plain"_s), u"plain"_s);
}

TEST_F(EncryptionServiceTest, HeaderTestNeedsAllSixteenBytes)
{
    QFile shortFile(path(u".short"_s));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // Writes 15 bytes, without the zero that ends the header of a real file, so the test must say
    // no.
    shortFile.write("SQLite format 3");
    shortFile.close();
    EXPECT_FALSE(test::await(Service::_hasPlaintextSqliteHeader(shortFile.fileName())));

    makeDatabase(path(u".plain"_s), std::nullopt, 1);
    EXPECT_TRUE(test::await(Service::_hasPlaintextSqliteHeader(path(u".plain"_s))));
    makeDatabase(path(u".enc"_s), key, 1);
    EXPECT_FALSE(test::await(Service::_hasPlaintextSqliteHeader(path(u".enc"_s))));
    // A missing file is an error and not a plain "no", so the caller has to know that the file
    // exists.
    EXPECT_ANY_THROW(test::await(Service::_hasPlaintextSqliteHeader(path(u".missing"_s))));
}

TEST_F(EncryptionServiceTest, ShortFileIsLeftToTheOpener)
{
    QFile shortFile(db);
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("SQLite");
    shortFile.close();
    // Six bytes are no plain header, so there is nothing to convert; the file keeps its bytes and
    // gets no companion.
    prepare(db);
    EXPECT_EQ(contentOf(db), QByteArray("SQLite"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(EncryptionServiceTest, CountSkipsMissingTablesAndNeedsTheKey)
{
    makeDatabase(db, key, 2, { u"patients_table"_s, u"expenses_table"_s, u"invoice_items_table"_s });
    // Three tables of two rows hold 6, yet 4 is expected: one of the three is not among the
    // counted tables. Counted tables that this file lacks add nothing.
    EXPECT_EQ(Service::_countUserRows(db, key), 4);
    // Must throw and not give 0: with a count of 0 the encrypted database would look empty, and a
    // leftover file could replace it.
    EXPECT_ANY_THROW((void)Service::_countUserRows(db, u"wrong"_s));
    EXPECT_ANY_THROW((void)Service::_countUserRows(db, std::nullopt));
}

TEST_F(EncryptionServiceTest, NothingOrAnEncryptedFileIsLeftAlone)
{
    prepare(db);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    makeDatabase(db, key, 2);
    const QByteArray before = contentOf(db);
    // The pass has to be repeatable: over a finished file it writes nothing and leaves no
    // companion.
    prepare(db);
    EXPECT_EQ(contentOf(db), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"tovira.sqlite"_s });
}

TEST_F(EncryptionServiceTest, UnencryptedFileIsConvertedWithItsRowsAndVersion)
{
    makeDatabase(db, std::nullopt, 3, Service::countedTables, 4);
    {
        // Leave a -wal behind, as a crashed writer would.
        RawSqliteConnection writer = RawSqliteConnection::open(db);
        // The mode is stored in the file, so the conversion meets a source that uses write-ahead
        // logging.
        writer.execute(u"PRAGMA journal_mode = WAL;"_s);
        writer.execute(u"INSERT INTO \"patients_table\" VALUES ('late');"_s);
    }
    prepare(db);

    EXPECT_FALSE(test::await(Service::_hasPlaintextSqliteHeader(db)));
    // Eight counted tables of 3 rows make 24, and the row written afterwards makes 25.
    EXPECT_EQ(Service::_countUserRows(db, key), 8 * 3 + 1);
    // Set to 4 above, apart from the helper's usual 3, so the number must come from this file.
    EXPECT_EQ(userVersion(db, key), 4);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"tovira.sqlite"_s });
}

TEST_F(EncryptionServiceTest, InterruptedConversionIsResumedOrStopped)
{
    // Crash between the move aside and the export: only the unencrypted file remains.
    makeDatabase(path(Service::plaintextMigrationSuffix), std::nullopt, 2);
    // With no main file, the one moved aside is the only source: it is converted and ends under
    // the main name, with nothing left beside it.
    prepare(db);
    EXPECT_EQ(Service::_countUserRows(db, key), 16);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"tovira.sqlite"_s });
}

TEST_F(EncryptionServiceTest, InterruptedExportNeedsAttentionAndKeepsEveryFile)
{
    // Crash between the move aside and the rename of the encrypted copy.
    makeDatabase(path(Service::plaintextMigrationSuffix), std::nullopt, 2);
    // One row per table against two in the unencrypted file: a copy that is readable but
    // incomplete, so the pass may not simply adopt it.
    makeDatabase(path(Service::encryptedMigrationSuffix), key, 1);
    const QByteArray plain = contentOf(path(Service::plaintextMigrationSuffix));
    const QByteArray partial = contentOf(path(Service::encryptedMigrationSuffix));

    // The two starts meet different states. The first finds the file moved aside and puts it back;
    // the second finds it in place beside the partial copy. Both must stop with the same message.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        try {
            prepare(db);
            ADD_FAILURE() << "the pass went on";
        } catch (const DatabaseStateError &error) {
            EXPECT_EQ(error.message(), needsAttention());
        }
        EXPECT_EQ(contentOf(db), plain);
        EXPECT_EQ(contentOf(path(Service::encryptedMigrationSuffix)), partial);
        EXPECT_FALSE(exists(path(Service::plaintextMigrationSuffix)));
    }
}

TEST_F(EncryptionServiceTest, UnencryptedFileBesideAConversionFileNeedsAttention)
{
    for (const QString &companion :
        { Service::plaintextMigrationSuffix, Service::encryptedMigrationSuffix }) {
        SCOPED_TRACE(companion.toStdString());
        makeDatabase(db, std::nullopt, 1);
        // An empty file is enough: its presence stops the pass, whatever it holds.
        QFile(path(companion)).open(QIODevice::WriteOnly);
        const QByteArray plain = contentOf(db);
        EXPECT_THROW(prepare(db), DatabaseStateError);
        EXPECT_EQ(contentOf(db), plain);
        EXPECT_TRUE(exists(path(companion)));
        QFile::remove(db);
        QFile::remove(path(companion));
    }
}

TEST_F(EncryptionServiceTest, FailedExportPutsTheUnencryptedFileBack)
{
    makeDatabase(db, std::nullopt, 300);
    {
        // Keep the header, ruin interior pages: the export reads them and fails.
        QFile file(db);
        // Opened for reading too, which keeps the content; opening for writing alone would cut the
        // file to nothing.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 4096 * 6);
        // Skips the first three blocks of 4096 bytes and overwrites the next three, bytes 12288 to
        // 24575. The size check above keeps this inside the file, and the intact header still
        // marks it as unencrypted.
        file.seek(4096 * 3);
        file.write(QByteArray(4096 * 3, '\x55'));
    }
    const QByteArray plain = contentOf(db);

    EXPECT_THROW(prepare(db), SqlError);
    EXPECT_EQ(contentOf(db), plain);
    EXPECT_FALSE(exists(path(Service::plaintextMigrationSuffix)));
    // The broken copy stays where it is, and that is what stops the next start below.
    EXPECT_TRUE(exists(path(Service::encryptedMigrationSuffix)));

    try {
        prepare(db);
        ADD_FAILURE() << "the next start went on";
    } catch (const DatabaseStateError &error) {
        EXPECT_EQ(error.message(), needsAttention());
    }
    EXPECT_EQ(contentOf(db), plain);
}

// The leftover file wins only with more rows than the encrypted one: 5 against 3, or 2 against 0,
// rebuilds the database from it. At 5 against 5, or 0 against 5, it is deleted. An equal count is
// enough to keep the encrypted file.
TEST_F(EncryptionServiceTest, RemnantIsWeighedThenDeletedOrRebuiltFrom)
{
    struct Case
    {
        const char *name;
        QString remnantSuffix;
        int encryptedRows;
        int remnantRows;
        bool rebuilt;
    };
    const Case cases[] = {
        { "crash before the backup rename, equal counts", Service::plaintextMigrationSuffix, 5, 5, false },
        { "backup with more rows", Service::plaintextBackupSuffix, 3, 5, true },
        { "backup with as many rows", Service::plaintextBackupSuffix, 5, 5, false },
        { "empty backup", Service::plaintextBackupSuffix, 5, 0, false },
        { "migration file with more rows", Service::plaintextMigrationSuffix, 0, 2, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The files differ in table and version, 7 here and 5 in the leftover, so the result shows
        // which one it came from.
        makeDatabase(db, key, c.encryptedRows, { u"patients_table"_s }, 7);
        makeDatabase(path(c.remnantSuffix), std::nullopt, c.remnantRows, { u"visits_table"_s }, 5);
        // A stale rebuilt copy lies in the way in each case; the pass must cope with it and not
        // stop.
        QFile(path(Service::rebuiltMigrationSuffix)).open(QIODevice::WriteOnly);
        const QByteArray encrypted = contentOf(db);

        prepare(db);

        EXPECT_FALSE(exists(path(c.remnantSuffix)));
        if (c.rebuilt) {
            EXPECT_EQ(Service::_countUserRows(db, key), c.remnantRows);
            EXPECT_EQ(userVersion(db, key), 5);
            EXPECT_FALSE(exists(path(Service::rebuiltMigrationSuffix)));
            EXPECT_FALSE(test::await(Service::_hasPlaintextSqliteHeader(db)));
        } else {
            // Equal bytes: weighing only reads the encrypted file.
            EXPECT_EQ(contentOf(db), encrypted);
        }
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

TEST_F(EncryptionServiceTest, RemnantThatCannotBeWeighedOrIsNotUnencryptedIsKept)
{
    // The first candidate is not unencrypted: passed over, the second one is weighed.
    makeDatabase(db, key, 1);
    // Nine rows would win if they were counted, but without a plain header this file is not taken
    // as a source.
    makeDatabase(path(Service::plaintextMigrationSuffix), u"other key"_s, 9);
    makeDatabase(path(Service::plaintextBackupSuffix), std::nullopt, 1);
    // The backup has 1 row against 1 in the database, so it is deleted as no longer needed.
    prepare(db);
    EXPECT_TRUE(exists(path(Service::plaintextMigrationSuffix)));
    EXPECT_FALSE(exists(path(Service::plaintextBackupSuffix)));

    // A key that does not fit the encrypted database: counting fails, every file stays.
    QFile::remove(path(Service::plaintextMigrationSuffix));
    makeDatabase(path(Service::plaintextBackupSuffix), std::nullopt, 9);
    const QByteArray encrypted = contentOf(db);
    // With the right key, 9 rows against 1 would rebuild the database. With this one the count
    // fails, the pass ends without an exception, and neither file is changed.
    test::await(Service::prepareLocalDatabase(db, u"wrong key"_s));
    EXPECT_EQ(contentOf(db), encrypted);
    EXPECT_TRUE(exists(path(Service::plaintextBackupSuffix)));
}

TEST_F(EncryptionServiceTest, RawConnectionIsUnlockedOnlyByItsKey)
{
    makeDatabase(db, key, 1);
    {
        RawSqliteConnection right = RawSqliteConnection::open(db);
        EXPECT_NO_THROW(Service::configureRawDatabase(right.handle(), key));
        EXPECT_EQ(right.query(u"SELECT count(*) AS c FROM \"patients_table\""_s).first().value(u"c"_s), 1);
    }
    // A second connection, because the first already holds the right key.
    RawSqliteConnection wrong = RawSqliteConnection::open(db);
    try {
        Service::configureRawDatabase(wrong.handle(), u"wrong"_s);
        ADD_FAILURE() << "a wrong key unlocked the file";
    } catch (const SqlError &error) {
        // The engine's own message for content it cannot decrypt. It comes from
        // configureRawDatabase itself, which therefore has to read the file and not leave the
        // discovery to the first query.
        EXPECT_EQ(error.message(), u"file is not a database"_s);
    }
}

} // namespace
} // namespace tovira
