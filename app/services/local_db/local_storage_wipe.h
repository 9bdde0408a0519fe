#pragma once

#include <QCoroTask>

namespace tovira {

class AppDatabase;
class DocumentsFolder;
class SecureStore;

/// The file, beside the database, that says a sign-out has begun and its wipe is not yet done.
inline const QString wipeDueFileName = QStringLiteral("tovira.sqlite.wipe-due");

/// Deletes, in the documents folder, the database file and its side files, the files left by
/// a conversion of an unencrypted database (they may hold the previous user's data in clear),
/// then the lab-file cache. The database key stays. The first failure stops the wipe.
QCoro::Task<void> deleteLocalStorage(DocumentsFolder &documents);

/// Closes the database, then deletes the local storage of its documents folder. The object is
/// not usable afterwards; the next database object opens a new, empty file with the same key.
QCoro::Task<void> wipeLocalDatabase(AppDatabase &database);

/// Records on the disk, before a sign-out does anything, that the local storage is to go, so
/// that a sign-out ended half-way (a crash, a kill, a power cut) is finished at the next start.
QCoro::Task<void> markWipeDue(DocumentsFolder &documents);
[[nodiscard]] QCoro::Task<bool> isWipeDue(DocumentsFolder &documents);
/// The end of a sign-out: the database key is deleted once no file it opens is left, then the
/// record of the due wipe. A key is never deleted while such a file is still there.
QCoro::Task<void> finishSignOut(SecureStore &store, DocumentsFolder &documents);
/// At start, before anything opens the database: when a wipe is due, deletes the local
/// storage and then finishes the sign-out. True when it did.
QCoro::Task<bool> finishDueWipe(SecureStore &store, DocumentsFolder &documents);
/// The way out of a database whose key is lost: moves the database file, every file beside it
/// and the lab-file cache, unchanged, into a new folder "tovira-locked-<date and time>" in the
/// documents folder, and gives that folder's path. Nothing is deleted; the next database
/// object starts a new, empty file.
QCoro::Task<QString> moveLockedDataAside(DocumentsFolder &documents);
/// A sign-out that did not happen after all (the backend refused it): no wipe is due.
QCoro::Task<void> cancelWipeDue(DocumentsFolder &documents);

} // namespace tovira
