#pragma once

#include "platform/providers/clock_provider.h"
#include "platform/providers/provider_container.h"
#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/keychain_secure_store.h"
#include "services/local_db/platform/secure_store.h"

#include <QDebug>

#include <memory>

namespace tovira {

namespace detail {
/// Closes a released database without making its releaser wait; the object lives until closed.
inline QCoro::Task<void> closeReleasedDatabase(std::shared_ptr<AppDatabase> database)
{
    try {
        co_await database->close();
    } catch (const std::exception &error) {
        qWarning("Closing the local database failed: %s", error.what());
    }
}
} // namespace detail

/// The one secure store of the run (database key, session, PIN records); tests override it.
inline const Provider<std::shared_ptr<SecureStore>> secureStoreProvider { "secureStore",
    [](Ref &) -> std::shared_ptr<SecureStore> { return std::make_shared<KeychainSecureStore>(); } };

/// The user's documents folder (database file, lab-file cache); tests override it.
inline const Provider<std::shared_ptr<DocumentsFolder>> documentsFolderProvider { "documentsFolder",
    [](Ref &) -> std::shared_ptr<DocumentsFolder> { return std::make_shared<StandardDocumentsFolder>(); } };

/// The one local database object. It opens on its first query and closes when released;
/// sign-out invalidates it, so everything built over it is rebuilt over a new, empty one.
inline const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider { "appDatabase",
    [](Ref &ref) {
        auto database = std::make_shared<AppDatabase>(
            ref.watch(secureStoreProvider), ref.watch(documentsFolderProvider), *ref.watch(clockProvider));
        ref.onDispose([database] { detail::closeReleasedDatabase(database); });
        return database;
    } };

} // namespace tovira
