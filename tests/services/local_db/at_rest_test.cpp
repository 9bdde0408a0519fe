/*
 * Checks what the app leaves on disk: cached lab files are sealed, and a sign-out removes the
 * files and the key that opens them. A wipe runs in steps: markWipeDue() leaves a mark,
 * wipeLocalDatabase() clears the database, and finishSignOut() deletes the key and the mark.
 * finishDueWipe() does the outstanding work at a later start if the mark is still there. Each test
 * has its own temporary folder and in-memory key store.
 */
#include "services/local_db/app_database.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/local_storage_wipe.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/file_operations.h"
#include "services/security/database_encryption_service.h"

#include "database_file_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using AtRest = test::DatabaseFolderTest;

// Holds the words searched for on disk below, so a copy left unsealed anywhere in the folder is
// found.
const QByteArray patientFile = "%PDF-1.4 Haemoglobin 9.1 g/dL, Ayesha Siddiqui, MRN 40921";

// Every file under the folder that holds the bytes, as a backup of the folder would see it.
QStringList filesHolding(const QString &folder, const QByteArray &bytes)
{
    QStringList found;
    // Takes in hidden files and subfolders, so the database file and the cache folder are searched
    // alike.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            found.append(it.filePath());
    }
    return found;
}

TEST_F(AtRest, AWaitingLabFileIsSealedWithAKeyThatGoesWithTheDatabaseKey)
{
    auto database = makeDatabase();
    const QByteArray key = await(database->labFileKey());
    ASSERT_EQ(key.size(), 32);
    const QString path = await(cacheLabFile(*folder, key, u"report-1"_s, u"cbc.pdf"_s, patientFile));

    // The search covers the whole folder, so the text may not turn up in the database file either.
    EXPECT_EQ(filesHolding(dir.path(), "Ayesha Siddiqui"), QStringList {});
    EXPECT_EQ(filesHolding(dir.path(), "Haemoglobin"), QStringList {});
    EXPECT_EQ(await(readCachedLabFile(path, key)), std::optional<QByteArray>(patientFile));

    // Changed, moved to another report's folder, or read with another key: refused, not garbage.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray sealed = file.readAll();
    // Kept before the change, for the copy that goes to the other report's folder.
    const QByteArray original = sealed;
    // Flips the lowest bit of the middle byte and keeps the length; a single changed bit must be
    // enough for a refusal.
    sealed[sealed.size() / 2] = char(sealed.at(sealed.size() / 2) ^ 1);
    // Reading left the position at the end; without this the changed bytes would be appended
    // instead of replacing the old ones.
    file.seek(0);
    file.write(sealed);
    file.close();
    EXPECT_THROW(await(readCachedLabFile(path, key)), FileOperationError);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(labFileCacheFolderName + u"/report-2"_s)));
    const QString moved = dir.filePath(labFileCacheFolderName + u"/report-2/cbc.pdf"_s);
    QFile copy(moved);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // Unchanged bytes under the same file name: only the report's folder differs, so the seal must
    // cover where the file belongs.
    copy.write(original);
    copy.close();
    EXPECT_THROW(await(readCachedLabFile(moved, key)), FileOperationError);
    EXPECT_THROW(await(readCachedLabFile(moved, QByteArray(32, 'x'))), FileOperationError);
    await(database->close());
}

TEST_F(AtRest, AFileCachedByAnEarlierVersionIsStillReadAndUploaded)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(labFileCacheFolderName + u"/r"_s)));
    const QString path = dir.filePath(labFileCacheFolderName + u"/r/old.pdf"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 old");
    file.close();
    // The file was written in plain, and its bytes come back as they are although a key is passed.
    EXPECT_EQ(await(readCachedLabFile(path, QByteArray(32, 'k'))), std::optional<QByteArray>("%PDF-1.4 old"));
}

TEST_F(AtRest, TheEndOfASignOutDeletesTheKeyOnlyOnceNoFileNeedsIt)
{
    auto database = makeDatabase();
    // Opening makes the key and the file, so there is something for the sign-out to delete.
    await(database->openedConnection());
    const QString firstKey = storedKey();
    // The mark comes before the wipe, so a run that stops between the two still leaves word that
    // the work is due.
    await(markWipeDue(*folder));
    await(wipeLocalDatabase(*database));
    // The wipe leaves the mark standing; finishSignOut() clears it once the key is gone.
    ASSERT_TRUE(await(isWipeDue(*folder)));

    await(finishSignOut(*store, *folder));
    EXPECT_FALSE(store->entries().contains(DatabaseEncryptionService::keyEntry));
    EXPECT_FALSE(await(isWipeDue(*folder)));

    // The next user gets a new key and a new file.
    auto next = makeDatabase();
    await(next->openedConnection());
    EXPECT_FALSE(storedKey().isEmpty());
    EXPECT_NE(storedKey(), firstKey);

    // A wipe that could not delete the file keeps the key that opens it.
    await(next->close());
    const QString secondKey = storedKey();
    // Marked but not wiped: the closed database is still on disk, so finishSignOut() must refuse.
    // Deleting the key here would leave a file that nothing can open.
    await(markWipeDue(*folder));
    EXPECT_THROW(await(finishSignOut(*store, *folder)), DatabaseStateError);
    EXPECT_EQ(storedKey(), secondKey);
    EXPECT_TRUE(await(isWipeDue(*folder))) << "still due, for the next start";
    // The kept key is the right one: the file still opens with it.
    EXPECT_NO_THROW((void)test::openRaw(databasePath(), secondKey));
}

TEST_F(AtRest, ADueWipeIsFinishedBeforeTheNextOpenAndNothingElseIsTouched)
{
    auto database = makeDatabase();
    await(database->openedConnection());
    const QByteArray key = await(database->labFileKey());
    await(cacheLabFile(*folder, key, u"r"_s, u"scan.png"_s, "image"));
    await(database->close());
    // A file of the user's own in the same folder, which the wipe must leave alone.
    QFile letter(dir.filePath(u"letter.docx"_s));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.close();

    // Without the mark nothing is deleted and the answer is false, so an ordinary start keeps its
    // data.
    EXPECT_FALSE(await(finishDueWipe(*store, *folder))) << "no sign-out was begun";
    EXPECT_TRUE(QFile::exists(databasePath()));

    await(markWipeDue(*folder));
    EXPECT_TRUE(await(finishDueWipe(*store, *folder)));
    // The exact list, with folders and hidden entries, shows that the database, the lab file cache
    // and the mark itself are all gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { u"letter.docx"_s });
    EXPECT_FALSE(store->entries().contains(DatabaseEncryptionService::keyEntry));
}

} // namespace
} // namespace tovira
