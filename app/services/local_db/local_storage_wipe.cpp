#include "services/local_db/local_storage_wipe.h"

#include "services/local_db/app_database.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"
#include "services/security/database_encryption_service.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QCoro::Task<void> deleteLocalStorage(DocumentsFolder &documents)
{
    const QDir folder(co_await documents.path());
    const QString database = folder.filePath(AppDatabase::fileName);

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
        if (co_await FileOperations::exists(file))
            co_await FileOperations::remove(file);
    }

    const QString cache = folder.filePath(labFileCacheFolderName);
    if (co_await FileOperations::exists(cache))
        co_await FileOperations::removeRecursively(cache);
}

QCoro::Task<void> wipeLocalDatabase(AppDatabase &database)
{
    // Held here: the caller may drop the database object once it is closed.
    const std::shared_ptr<DocumentsFolder> documents = database.documentsFolder();
    co_await database.close();
    co_await deleteLocalStorage(*documents);
}

} // namespace tovira
