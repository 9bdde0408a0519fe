#pragma once

#include <QCoroTask>

namespace tovira {

class AppDatabase;
class DocumentsFolder;

/// Deletes, in the documents folder, the database file and its side files, the files left by
/// a conversion of an unencrypted database (they may hold the previous user's data in clear),
/// then the lab-file cache. The database key stays. The first failure stops the wipe.
QCoro::Task<void> deleteLocalStorage(DocumentsFolder &documents);

/// Closes the database, then deletes the local storage of its documents folder. The object is
/// not usable afterwards; the next database object opens a new, empty file with the same key.
QCoro::Task<void> wipeLocalDatabase(AppDatabase &database);

} // namespace tovira
