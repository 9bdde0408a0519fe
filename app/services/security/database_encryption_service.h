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

    /// The stored key, made and stored first when there is none (or only the empty text).
    static QCoro::Task<QString> databaseKey(SecureStore &store);
    static QCoro::Task<void> prepareLocalDatabase(QString databasePath, QString key);
    /// Unlocks a freshly opened connection and proves that the key fits; throws on failure.
    static void configureRawDatabase(sqlite3 *connection, const QString &key);

    static QCoro::Task<void> _restoreInterruptedMigration(
        QString databasePath, QString plaintextMigrationPath);
    static QCoro::Task<void> _migratePlaintextIfNeeded(QString databasePath, QString key);
    static QCoro::Task<void> _recoverFromPlaintextRemnant(
        QString databasePath, QString key, QStringList candidates);
    static QCoro::Task<bool> _hasPlaintextSqliteHeader(QString path);
    [[nodiscard]] static qint64 _countUserRows(const QString &path, const std::optional<QString> &key);
    static void _checkpointAndClearJournals(const QString &path);
    static QCoro::Task<void> _deleteSideFiles(QString databasePath);
    [[nodiscard]] static QString _quote(const QString &text);
};

} // namespace tovira
