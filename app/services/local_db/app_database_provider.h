#pragma once

#include "platform/providers/clock_provider.h"
#include "platform/providers/provider_container.h"

#include <memory>

namespace tovira {

class AppDatabase;
class DocumentsFolder;
class SecureStore;

/// The one secure store of the run (database key, session, PIN records); tests override it.
extern const Provider<std::shared_ptr<SecureStore>> secureStoreProvider;

/// The user's documents folder (database file, lab-file cache); tests override it.
extern const Provider<std::shared_ptr<DocumentsFolder>> documentsFolderProvider;

/// The one local database object. It opens on its first query and closes when released;
/// sign-out invalidates it, so everything built over it is rebuilt over a new, empty one.
extern const Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;

} // namespace tovira
