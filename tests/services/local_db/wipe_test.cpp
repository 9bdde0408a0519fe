/*
 * Runs the removal of local storage against real files in a temporary folder, through an opened
 * database object, an unopened one, and the folder alone. The tests plant left-over files or a
 * cached lab file, wipe, then look at what remains. The stored key must outlast the files, so that
 * the next database object can start a new file with it.
 */
#include "services/local_db/app_database.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/local_storage_wipe.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/file_operations.h"

#include "database_file_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using Wipe = test::DatabaseFolderTest;

/// A left-over file; one the open database already has (its log and shared memory) stays as the
/// engine keeps it, as writing into a mapped file under the engine ends the process.
void touch(const QString &path)
{
    if (QFile::exists(path))
        return;
    QFile file(path);
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left over");
}

TEST_F(Wipe, RemovesTheDatabaseItsCompanionsAndTheCacheButKeepsTheKey)
{
    auto database = makeDatabase();
    await(database->openedConnection());
    const QString key = storedKey();
    await(cacheLabFile(*folder, QByteArray(32, 'k'), u"report"_s, u"scan.png"_s, "image"));
    const QStringList companions = { u"-wal"_s, u"-shm"_s, u"-journal"_s,
        DatabaseEncryptionService::plaintextMigrationSuffix,
        DatabaseEncryptionService::encryptedMigrationSuffix, DatabaseEncryptionService::plaintextBackupSuffix,
        DatabaseEncryptionService::rebuiltMigrationSuffix,
        DatabaseEncryptionService::plaintextBackupSuffix + u"-journal"_s };
    for (const QString &suffix : companions)
        touch(databasePath() + suffix);
    // A file that belongs to neither the database nor the cache shows that the wipe does not
    // simply empty the folder.
    touch(dir.filePath(u"letter.docx"_s));

    await(wipeLocalDatabase(*database));

    EXPECT_EQ(database->state(), AppDatabase::State::Closed);
    EXPECT_THROW(await(database->openedConnection()), DatabaseStateError);
    // One listing checks all the removals: a companion or a cache folder left behind would add its
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { u"letter.docx"_s });
    EXPECT_EQ(storedKey(), key);

    // The next object starts a new, empty file with the same key.
    auto next = makeDatabase();
    SqlConnection *connection = await(next->openedConnection());
    EXPECT_EQ(connection->select(u"SELECT count(*) FROM \"lab_reports_table\";"_s).front().at(0),
        SqlValue(qint64(0)));
    await(next->close());
    EXPECT_EQ(storedKey(), key);
    EXPECT_NO_THROW((void)test::openRaw(databasePath(), key));
}

TEST_F(Wipe, WithoutADatabaseFileStillRemovesTheCache)
{
    await(cacheLabFile(*folder, QByteArray(32, 'k'), u"report"_s, u"scan.png"_s, "image"));
    // The unnamed database object lives until the statement ends, so it outlasts the awaited wipe.
    await(wipeLocalDatabase(*makeDatabase()));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(Wipe, FirstFailureStopsTheWipe)
{
    touch(databasePath());
    // A folder that holds another folder stands under the companion's name, so deleting it as a
    // file fails.
    ASSERT_TRUE(QDir(dir.path()).mkpath(databasePath() + u"-shm/inner"_s));
    await(cacheLabFile(*folder, QByteArray(32, 'k'), u"report"_s, u"scan.png"_s, "image"));

    EXPECT_THROW(await(deleteLocalStorage(*folder)), FileOperationError);
    // The database file goes before the companion that fails, and the cache, whose turn comes
    // later, is untouched.
    EXPECT_FALSE(QFile::exists(databasePath()));
    EXPECT_TRUE(QFile::exists(dir.filePath(labFileCacheFolderName)));
}

} // namespace
} // namespace tovira
