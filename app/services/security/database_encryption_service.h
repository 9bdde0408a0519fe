#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace tovira {

class SecureStore;

/// The database key, the preparation of the database file before its first open (with the
/// one-time conversion of an unencrypted file and the recovery from an interrupted one),
/// and the unlocking of every raw connection. Static operations only: the state is the
/// set of files on disk.
class DatabaseEncryptionService
{
public:
    static inline const QString keyEntry = QStringLiteral("tovira.database_key.v1");

    static inline const QString plaintextMigrationSuffix = QStringLiteral(".plaintext-migration");
    static inline const QString encryptedMigrationSuffix = QStringLiteral(".encrypted-migration");
    static inline const QString plaintextBackupSuffix = QStringLiteral(".plaintext-migrated-backup");
    static inline const QString rebuiltMigrationSuffix = QStringLiteral(".rebuilt-migration");
    /// The engine's side files, in the order they are removed.
    static const QStringList sideFileSuffixes;
    /// The user tables weighed when an unencrypted remnant meets the encrypted database.
    static const QStringList countedTables;

    static inline const QString needsAttentionMessage
        = QStringLiteral("A previous database-encryption migration needs attention. Do not delete its files; "
                         "contact support.");
    static inline const QString notSqlCipherMessage
        = QStringLiteral("SQLCipher could not be initialized for the local database.");

    /// The stored key. When there is none (or only the empty text) a new one is made and stored,
    /// but only while no file at `databasePath` or beside it may be encrypted with a lost key:
    /// then DatabaseLockedError, with nothing written. A store failure is DatabaseLockedError too.
    static QCoro::Task<QString> databaseKey(SecureStore &store, QString databasePath);
    /// Deletes the stored key at the end of a sign-out, so that blocks of a deleted file left on
    /// the disk can no longer be read. Throws DatabaseStateError, deleting nothing, while a file
    /// at `databasePath` or beside it may still need the key.
    static QCoro::Task<void> forgetDatabaseKey(SecureStore &store, QString databasePath);
    static QCoro::Task<void> prepareLocalDatabase(QString databasePath, QString key);
    /// Unlocks a freshly opened connection and proves that the key fits; throws on failure.
    static void configureRawDatabase(sqlite3 *connection, const QString &key);

    static QCoro::Task<void> _restoreInterruptedMigration(
        QString databasePath, QString plaintextMigrationPath);
    static QCoro::Task<void> _migratePlaintextIfNeeded(QString databasePath, QString key);
    static QCoro::Task<void> _recoverFromPlaintextRemnant(
        QString databasePath, QString key, QStringList candidates);
    static QCoro::Task<bool> _hasPlaintextSqliteHeader(QString path);
    /// Whether the file at `path` is an unencrypted database; none when there is no file.
    static QCoro::Task<std::optional<bool>> _plaintextIfExists(QString path);
    /// The first of the database file and its conversion files that exists and is not an
    /// unencrypted database, i.e. that only an earlier key may open; none when there is none.
    static QCoro::Task<std::optional<QString>> _fileNeedingEarlierKey(QString databasePath);
    [[nodiscard]] static qint64 _countUserRows(const QString &path, const std::optional<QString> &key);
    static void _checkpointAndClearJournals(const QString &path);
    static QCoro::Task<void> _deleteSideFiles(QString databasePath);
    [[nodiscard]] static QString _quote(const QString &text);
};

} // namespace tovira
