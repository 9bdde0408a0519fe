/*
 * Removes the local database and the cached lab files at sign-out, or moves them aside when the
 * database can't be opened, so that a run stopped half-way can be completed later. A marker file
 * beside the database carries the state from one run of the program to the next: markWipeDue
 * writes it first, the storage goes next, and finishSignOut forgets the key and then deletes the
 * marker. At start finishDueWipe looks for the marker and goes through the remaining steps, so it
 * has to run before the database is opened.
 */
#include "services/local_db/local_storage_wipe.h"

#include "services/local_db/app_database.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"
#include "services/security/database_encryption_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QCoro::Task<void> deleteLocalStorage(DocumentsFolder &documents)
{
    const QDir folder(co_await documents.path());
    const QString database = folder.filePath(AppDatabase::fileName);

    // With n side-file suffixes the list comes to 5 × (1 + n) paths: the database and its four
    // conversion files, each followed by its side files. For n = 2 that is 15.
    QStringList files { database };
    for (const QString &suffix : DatabaseEncryptionService::sideFileSuffixes)
        files.append(database + suffix);
    for (const QString &conversion : { DatabaseEncryptionService::plaintextMigrationSuffix,
             DatabaseEncryptionService::encryptedMigrationSuffix,
             DatabaseEncryptionService::plaintextBackupSuffix,
             DatabaseEncryptionService::rebuiltMigrationSuffix }) {
        files.append(database + conversion);
        for (const QString &suffix : DatabaseEncryptionService::sideFileSuffixes)
            files.append(database + conversion + suffix);
    }
    for (const QString &file : std::as_const(files)) {
        // A missing file is passed over, so a wipe that was stopped part-way can be run again from
        // the top.
        const bool present = co_await FileOperations::exists(file);
        if (present)
            co_await FileOperations::remove(file);
    }

    const QString cache = folder.filePath(labFileCacheFolderName);
    const bool cacheMade = co_await FileOperations::exists(cache);
    if (cacheMade)
        co_await FileOperations::removeRecursively(cache);
}

namespace {

QCoro::Task<QString> wipeDuePath(DocumentsFolder &documents)
{
    co_return QDir(co_await documents.path()).filePath(wipeDueFileName);
}

// A renamed or new file is only sure to be there after a power cut once its folder is synced.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // O_DIRECTORY makes the open fail for anything but a folder. The sync is best effort: when the
    // folder can't be opened it is left out and the caller goes on.
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

QCoro::Task<void> markWipeDue(DocumentsFolder &documents)
{
    const QString path = co_await wipeDuePath(documents);
    // Written through a synced temporary file, so it is either whole or not there at all.
    co_await FileOperations::writeFile(path, QByteArrayLiteral("sign-out begun\n"));
    // The write takes care of the file's bytes; its name is an entry in the folder and needs this
    // sync of its own.
    syncFolder(QFileInfo(path).absolutePath());
}

// Only the presence of the marker counts; its text is not looked at.
QCoro::Task<bool> isWipeDue(DocumentsFolder &documents)
{
    const QString path = co_await wipeDuePath(documents);
    const bool due = co_await FileOperations::exists(path);
    co_return due;
}

QCoro::Task<void> cancelWipeDue(DocumentsFolder &documents)
{
    const QString path = co_await wipeDuePath(documents);
    const bool due = co_await FileOperations::exists(path);
    if (due)
        co_await FileOperations::remove(path);
}

// The marker goes last: if the run stops after the key is forgotten, the marker is still there and
// finishDueWipe goes through the steps again at the next start.
QCoro::Task<void> finishSignOut(SecureStore &store, DocumentsFolder &documents)
{
    const QString database = QDir(co_await documents.path()).filePath(AppDatabase::fileName);
    co_await DatabaseEncryptionService::forgetDatabaseKey(store, database);
    const QString path = co_await wipeDuePath(documents);
    const bool due = co_await FileOperations::exists(path);
    if (due)
        co_await FileOperations::remove(path);
    syncFolder(QFileInfo(path).absolutePath());
}

QCoro::Task<bool> finishDueWipe(SecureStore &store, DocumentsFolder &documents)
{
    const bool due = co_await isWipeDue(documents);
    if (!due)
        co_return false;
    // An exception here leaves the key and the marker in place, because finishSignOut is not
    // reached, so the next start tries again.
    co_await deleteLocalStorage(documents);
    co_await finishSignOut(store, documents);
    co_return true;
}

QCoro::Task<QString> moveLockedDataAside(DocumentsFolder &documents)
{
    const QDir folder(co_await documents.path());
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = folder.filePath(u"tovira-locked-"_s + stamp);
    // The stamp counts whole seconds, so a second call within the same second meets a name already
    // taken; the loop then tries the name with -2, -3 and so on until one is free.
    for (int n = 2;; ++n) {
        const bool taken = co_await FileOperations::exists(aside);
        if (!taken)
            break;
        aside = folder.filePath(u"tovira-locked-%1-%2"_s.arg(stamp).arg(n));
    }
    // The folder is made private while it is still empty, so no file ever lies in it under wider
    // permissions; if that fails, nothing has been moved yet.
    co_await FileOperations::createFolder(aside);
    // It holds the clinic's records (encrypted) and, from older versions, lab files in clear.
    if (!QFile::setPermissions(
            aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw FileOperationError(u"Could not make %1 private to its owner."_s.arg(aside));

    // Names relative to the documents folder, covering the same set that deleteLocalStorage
    // deletes. Each keeps its name in the new folder, so the side files still match their
    // database.
    QStringList names { AppDatabase::fileName };
    QStringList suffixes = DatabaseEncryptionService::sideFileSuffixes;
    for (const QString &conversion : { DatabaseEncryptionService::plaintextMigrationSuffix,
             DatabaseEncryptionService::encryptedMigrationSuffix,
             DatabaseEncryptionService::plaintextBackupSuffix,
             DatabaseEncryptionService::rebuiltMigrationSuffix }) {
        suffixes.append(conversion);
        for (const QString &side : DatabaseEncryptionService::sideFileSuffixes)
            suffixes.append(conversion + side);
    }
    for (const QString &suffix : std::as_const(suffixes))
        names.append(AppDatabase::fileName + suffix);
    names.append(labFileCacheFolderName);
    // The log goes with its file: the file alone would lack what the log still holds.
    for (const QString &name : std::as_const(names)) {
        const QString from = folder.filePath(name);
        const bool there = co_await FileOperations::exists(from);
        if (there)
            co_await FileOperations::rename(from, QDir(aside).filePath(name));
    }
    syncFolder(folder.path());
    co_return aside;
}

QCoro::Task<void> wipeLocalDatabase(AppDatabase &database)
{
    // Held here: the caller may drop the database object once it is closed.
    const std::shared_ptr<DocumentsFolder> documents = database.documentsFolder();
    // Closed first, so that this object no longer has the files open while they are deleted.
    co_await database.close();
    co_await deleteLocalStorage(*documents);
}

} // namespace tovira
