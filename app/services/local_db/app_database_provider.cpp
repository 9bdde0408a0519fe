/*
 * Builds the local database and its two platform services as providers, and ties closing the
 * database to its release. The database provider watches the store, folder and clock providers, so
 * an override of one of them reaches the database.
 */
#include "services/local_db/app_database_provider.h"

#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/keychain_secure_store.h"
#include "services/local_db/platform/secure_store.h"

#include <QDebug>

namespace tovira {

namespace {

/// Closes a released database without making its releaser wait; the object lives until closed.
QCoro::Task<void> closeReleasedDatabase(std::shared_ptr<AppDatabase> database)
{
    // Nobody awaits this task, so a failure is logged here, where the releaser could not receive
    // it.
    try {
        co_await database->close();
    } catch (const std::exception &error) {
        qWarning("Closing the local database failed: %s", error.what());
    }
}

} // namespace

const Provider<std::shared_ptr<SecureStore>> secureStoreProvider { "secureStore",
    [](Ref &) -> std::shared_ptr<SecureStore> { return std::make_shared<KeychainSecureStore>(); } };

const Provider<std::shared_ptr<DocumentsFolder>> documentsFolderProvider { "documentsFolder",
    [](Ref &) -> std::shared_ptr<DocumentsFolder> { return std::make_shared<StandardDocumentsFolder>(); } };

const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider { "appDatabase",
    [](Ref &ref) {
        auto database = std::make_shared<AppDatabase>(
            ref.watch(secureStoreProvider), ref.watch(documentsFolderProvider), *ref.watch(clockProvider));
        // The callback's own shared pointer is copied into the closing task, which keeps the
        // database alive until its close has ended.
        ref.onDispose([database] { closeReleasedDatabase(database); });
        return database;
    } };

} // namespace tovira
