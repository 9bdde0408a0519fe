/*
 * Obtains the database key, turns an unencrypted database file into an encrypted one and unlocks
 * connections with that key. The key comes from databaseKey, goes to prepareLocalDatabase before
 * the database is opened, and then to configureRawDatabase for a connection. Progress is kept only
 * in file names beside the database, so each step decides from which files exist and whether their
 * first 16 bytes are the plain SQLite header. Conversion and rebuilding both write a complete
 * encrypted copy under another name before it takes the database's place.
 */
#include "services/security/database_encryption_service.h"

#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/file_operations.h"
#include "services/local_db/platform/raw_sqlite_connection.h"
#include "services/local_db/platform/secure_store.h"
#include "services/local_db/sql/local_db_logging.h"

#include <QFile>
#include <QRandomGenerator>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// The explicit length keeps the closing NUL in the array; without it the constant would have 15
// bytes and never equal the 16 read from a file.
const QByteArray plaintextHeader("SQLite format 3\0", 16);

// Thirty-two random bytes become 44 characters of URL-safe Base64. This text itself is stored and
// given to the engine as the key.
QString makeKey()
{
    QByteArray bytes(32, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

/// Copies the main database of `connection` into a new encrypted file. The export copies
/// tables and rows but not the schema version, which is carried across by hand so that an
/// older file is still upgraded after its conversion.
void exportEncrypted(
    RawSqliteConnection &connection, const QString &targetPath, const QString &alias, const QString &key)
{
    const auto versionRows = connection.query(u"PRAGMA user_version;"_s);
    const qint64 version
        = versionRows.isEmpty() ? 0 : versionRows.first().value(u"user_version"_s).toLongLong();
    // The target must not exist yet, since ATTACH would open an existing file; both callers see to
    // that first. The alias is inserted unquoted and must be a plain identifier. Passing the three
    // strings in one arg call keeps a "%2" inside a path from being replaced.
    connection.execute(u"ATTACH DATABASE '%1' AS %2 KEY '%3';"_s.arg(
        DatabaseEncryptionService::_quote(targetPath), alias, DatabaseEncryptionService::_quote(key)));
    connection.execute(u"SELECT sqlcipher_export('%1');"_s.arg(alias));
    connection.execute(u"PRAGMA %1.user_version = %2;"_s.arg(alias).arg(version));
    // Detaching releases the new file, so that the caller can rename it afterwards.
    connection.execute(u"DETACH DATABASE %1;"_s.arg(alias));
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

const QStringList DatabaseEncryptionService::sideFileSuffixes = { u"-wal"_s, u"-shm"_s, u"-journal"_s };

const QStringList DatabaseEncryptionService::countedTables
    = { u"patients_table"_s, u"visits_table"_s, u"medicines_table"_s, u"appointments_table"_s,
          u"invoices_table"_s, u"doctors_table"_s, u"expenses_table"_s, u"prescriptions_table"_s };

QCoro::Task<QString> DatabaseEncryptionService::databaseKey(SecureStore &store, QString databasePath)
{
    std::optional<QString> stored;
    try {
        stored = co_await store.read(keyEntry);
    } catch (const SecureStoreError &error) {
        qCWarning(lcLocalDbSql) << "The local database stays locked: the secure store could not be read:"
                                << error.message();
        throw DatabaseLockedError(DatabaseLockedError::Cause::StoreUnavailable);
    }
    // An empty entry is treated like a missing one and goes through the same file check before a
    // new key may be made.
    if (stored && !stored->isEmpty())
        co_return *stored;

    // A store that lost the entry, or answers "not found" for a moment, must not have the key
    // replaced for good: a new key never opens a file made with the old one.
    const std::optional<QString> locked = co_await _fileNeedingEarlierKey(databasePath);
    if (locked) {
        qCWarning(lcLocalDbSql).noquote()
            << "The local database stays locked: the secure store holds no database key, but" << *locked
            << "exists; no key was made and no file was touched";
        throw DatabaseLockedError(DatabaseLockedError::Cause::KeyMissing);
    }
    const QString key = makeKey();
    // The key is returned only once it is stored, so no file can be encrypted with a key that
    // would be lost when the program ends.
    try {
        co_await store.write(keyEntry, key);
    } catch (const SecureStoreError &error) {
        qCWarning(lcLocalDbSql) << "The local database stays locked: a new database key could not be stored:"
                                << error.message();
        throw DatabaseLockedError(DatabaseLockedError::Cause::StoreUnavailable);
    }
    qCInfo(lcLocalDbSql) << "A new database key was stored";
    co_return key;
}

QCoro::Task<void> DatabaseEncryptionService::forgetDatabaseKey(SecureStore &store, QString databasePath)
{
    // Applies the same test as databaseKey. A remaining unencrypted file does not hold the key
    // back, as it never needed one.
    const std::optional<QString> remaining = co_await _fileNeedingEarlierKey(databasePath);
    if (remaining) {
        qCWarning(lcLocalDbSql).noquote() << "The database key is kept:" << *remaining << "still exists";
        throw DatabaseStateError(u"The local data could not all be deleted, so its key is kept."_s);
    }
    co_await store.remove(keyEntry);
    qCInfo(lcLocalDbSql) << "The database key was deleted";
}

// The empty suffix stands for the database file itself. A file shorter than 16 bytes, even an
// empty one, lacks the header and so counts as needing the earlier key.
QCoro::Task<std::optional<QString>> DatabaseEncryptionService::_fileNeedingEarlierKey(QString databasePath)
{
    // An unencrypted file needs no key: it is converted with the new one.
    for (const QString &suffix : { QString(), plaintextMigrationSuffix, encryptedMigrationSuffix,
             plaintextBackupSuffix, rebuiltMigrationSuffix }) {
        const QString path = databasePath + suffix;
        const std::optional<bool> plaintext = co_await _plaintextIfExists(path);
        if (plaintext && !*plaintext)
            co_return path;
    }
    co_return std::nullopt;
}

// The order matters. An interrupted conversion is moved back first, because the conversion looks
// only at the database path; remnants come last, because they are weighed against the encrypted
// database. After a successful conversion the last step finds the fresh backup, compares the row
// counts and normally deletes it within the same call.
QCoro::Task<void> DatabaseEncryptionService::prepareLocalDatabase(QString databasePath, QString key)
{
    co_await _restoreInterruptedMigration(databasePath, databasePath + plaintextMigrationSuffix);
    co_await _migratePlaintextIfNeeded(databasePath, key);
    const QStringList candidates { databasePath + plaintextMigrationSuffix,
        databasePath + plaintextBackupSuffix };
    co_await _recoverFromPlaintextRemnant(databasePath, key, candidates);
}

void DatabaseEncryptionService::configureRawDatabase(sqlite3 *connection, const QString &key)
{
    RawSqliteConnection raw = RawSqliteConnection::borrow(connection);
    raw.execute(u"PRAGMA key = '%1';"_s.arg(_quote(key)));
    if (raw.query(u"PRAGMA cipher_version;"_s).isEmpty())
        throw DatabaseStateError(notSqlCipherMessage);
    (void)raw.query(u"SELECT count(*) FROM sqlite_master;"_s);
}

QCoro::Task<void> DatabaseEncryptionService::_restoreInterruptedMigration(
    QString databasePath, QString plaintextMigrationPath)
{
    const bool databaseThere = co_await FileOperations::exists(databasePath);
    // When both files exist nothing is moved: the conversion file is then left for
    // _recoverFromPlaintextRemnant to weigh.
    if (databaseThere)
        co_return;
    const bool conversionThere = co_await FileOperations::exists(plaintextMigrationPath);
    if (conversionThere) {
        co_await FileOperations::rename(plaintextMigrationPath, databasePath);
        qCInfo(lcLocalDbSql) << "An interrupted conversion was moved back to the database path";
    }
}

QCoro::Task<void> DatabaseEncryptionService::_migratePlaintextIfNeeded(QString databasePath, QString key)
{
    const std::optional<bool> plaintext = co_await _plaintextIfExists(databasePath);
    // A missing file and an already encrypted one both end here, so repeated calls do nothing.
    if (!plaintext.value_or(false))
        co_return;

    const QString plaintextPath = databasePath + plaintextMigrationSuffix;
    const QString encryptedPath = databasePath + encryptedMigrationSuffix;
    const QString backupPath = databasePath + plaintextBackupSuffix;
    const bool plaintextLeft = co_await FileOperations::exists(plaintextPath);
    const bool encryptedLeft = co_await FileOperations::exists(encryptedPath);
    // Either file may hold the only copy of some data, so the conversion does not start over them.
    if (plaintextLeft || encryptedLeft)
        throw DatabaseStateError(needsAttentionMessage);

    // The rename below moves only the main file. Changes still in the write-ahead log must be
    // brought into it first, or they would stay behind under the old name.
    _checkpointAndClearJournals(databasePath);
    co_await FileOperations::rename(databasePath, plaintextPath);

    // The exception is kept for later because C++ does not allow co_await inside a catch handler,
    // and moving the file back needs it.
    std::exception_ptr failure;
    try {
        RawSqliteConnection connection = RawSqliteConnection::open(plaintextPath);
        exportEncrypted(connection, encryptedPath, u"encrypted"_s, key);
        connection.close();
        co_await FileOperations::rename(encryptedPath, databasePath);
        // Side files still at this path belong to the unencrypted database and must not be applied
        // to the encrypted one.
        co_await _deleteSideFiles(databasePath);
        const bool backupLeft = co_await FileOperations::exists(backupPath);
        if (backupLeft)
            co_await FileOperations::remove(backupPath);
        // The unencrypted file is kept as a backup until its rows have been compared with those of
        // the new database.
        co_await FileOperations::rename(plaintextPath, backupPath);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        qCInfo(lcLocalDbSql) << "The unencrypted database was converted";
        co_return;
    }

    // Put the unencrypted file back unless the encrypted copy already stands in its place.
    try {
        // If the failure came after the encrypted copy was moved in, for example while removing an
        // old backup, the database stays and the unencrypted file keeps its conversion name. The
        // next preparation then treats it as a remnant.
        const bool replaced = co_await FileOperations::exists(databasePath);
        if (!replaced) {
            const bool plaintextThere = co_await FileOperations::exists(plaintextPath);
            if (plaintextThere)
                co_await FileOperations::rename(plaintextPath, databasePath);
        }
    } catch (const std::exception &error) {
        // Logged only, so that the caller receives the original failure rather than this second
        // one.
        qCWarning(lcLocalDbSql) << "The unencrypted database could not be moved back:" << describe(error);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<void> DatabaseEncryptionService::_recoverFromPlaintextRemnant(
    QString databasePath, QString key, QStringList candidates)
{
    std::optional<QString> remnant;
    // Takes the first unencrypted candidate, the conversion file before the backup. One call
    // handles one remnant; a second waits for the next call.
    for (const QString &candidate : candidates) {
        const std::optional<bool> plaintext = co_await _plaintextIfExists(candidate);
        if (plaintext.value_or(false)) {
            remnant = candidate;
            break;
        }
    }
    if (!remnant)
        co_return;
    const bool databaseThere = co_await FileOperations::exists(databasePath);
    // With no database to compare against, the remnant may be the only copy and is left alone.
    if (!databaseThere)
        co_return;

    qint64 encryptedTotal = 0;
    qint64 remnantTotal = 0;
    try {
        // Both totals are needed for a decision. If either file cannot be read, neither is
        // changed.
        encryptedTotal = _countUserRows(databasePath, key);
        remnantTotal = _countUserRows(*remnant, std::nullopt);
    } catch (const std::exception &error) {
        qCWarning(lcLocalDbSql) << "An unencrypted remnant could not be weighed and is kept:"
                                << describe(error);
        co_return;
    }

    // With 120 rows in the remnant and 0 in the database, the database is rebuilt. With 120
    // against 120 or 150 the database stands and only the remnant is deleted. The totals are sums
    // over all counted tables, not compared table by table.
    if (remnantTotal > 0 && encryptedTotal < remnantTotal) {
        const QString rebuiltPath = databasePath + rebuiltMigrationSuffix;
        bool rebuilt = false;
        try {
            // A leftover from an earlier attempt must go first, or the export would attach to it
            // instead of creating a new file.
            const bool rebuiltLeft = co_await FileOperations::exists(rebuiltPath);
            if (rebuiltLeft)
                co_await FileOperations::remove(rebuiltPath);
            {
                // The inner block ends the connection's life before the files are deleted and
                // renamed.
                RawSqliteConnection connection = RawSqliteConnection::open(*remnant);
                exportEncrypted(connection, rebuiltPath, u"enc"_s, key);
            }
            co_await _deleteSideFiles(databasePath);
            // The old database is removed only now that the rebuilt copy has been exported in
            // full.
            co_await FileOperations::remove(databasePath);
            co_await FileOperations::rename(rebuiltPath, databasePath);
            rebuilt = true;
        } catch (const std::exception &error) {
            qCWarning(lcLocalDbSql) << "The database could not be rebuilt from its remnant:"
                                    << describe(error);
        }
        // Cleaning up needs co_await and so happens here, outside the handler. The early return
        // keeps the remnant, which still holds the rows.
        if (!rebuilt) {
            try {
                const bool rebuiltLeft = co_await FileOperations::exists(rebuiltPath);
                if (rebuiltLeft)
                    co_await FileOperations::remove(rebuiltPath);
            } catch (const std::exception &) {
            }
            co_return;
        }
        qCInfo(lcLocalDbSql) << "The database was rebuilt from an unencrypted remnant";
    }

    try {
        // Reached after a rebuild or when the database already has at least as many rows. If
        // deletion fails, the next preparation finds the remnant and tries again.
        co_await FileOperations::remove(*remnant);
    } catch (const std::exception &error) {
        qCWarning(lcLocalDbSql) << "An unencrypted remnant could not be deleted:" << describe(error);
    }
}

QCoro::Task<bool> DatabaseEncryptionService::_hasPlaintextSqliteHeader(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOperationError(u"Could not read %1: %2"_s.arg(path, file.errorString()));
    // A file with fewer than 16 bytes gives a shorter array, which compares unequal: it is
    // reported as not plaintext rather than as an error.
    const QByteArray head = file.read(16);
    if (file.error() != QFileDevice::NoError)
        throw FileOperationError(u"Could not read %1: %2"_s.arg(path, file.errorString()));
    co_return head == plaintextHeader;
}

// Three answers: none for no file, true for the plain header, false for anything else. Callers
// must tell none from false, since only false points to a file that needs a key.
QCoro::Task<std::optional<bool>> DatabaseEncryptionService::_plaintextIfExists(QString path)
{
    const bool present = co_await FileOperations::exists(path);
    if (!present)
        co_return std::nullopt;
    const bool plaintext = co_await _hasPlaintextSqliteHeader(path);
    co_return plaintext;
}

qint64 DatabaseEncryptionService::_countUserRows(const QString &path, const std::optional<QString> &key)
{
    RawSqliteConnection connection = RawSqliteConnection::open(path);
    // The key has to come before the first query. Without one the file is opened as unencrypted.
    if (key)
        connection.execute(u"PRAGMA key = '%1';"_s.arg(_quote(*key)));
    qint64 total = 0;
    for (const QString &table : countedTables) {
        // A table the file does not have adds nothing, so a database with an older schema can
        // still be weighed.
        if (connection.query(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s, { table })
                .isEmpty())
            continue;
        // A table name cannot be a bound parameter, so it is placed in the text; the names come
        // only from countedTables.
        const auto rows = connection.query(u"SELECT count(*) AS c FROM \"%1\""_s.arg(table));
        if (rows.isEmpty())
            throw SqlError(u"Counting %1 gave no row."_s.arg(table));
        total += rows.first().value(u"c"_s).toLongLong();
    }
    return total;
}

void DatabaseEncryptionService::_checkpointAndClearJournals(const QString &path)
{
    try {
        RawSqliteConnection connection = RawSqliteConnection::open(path);
        // TRUNCATE copies the log into the main file and empties it; switching the journal mode to
        // DELETE then takes the database out of write-ahead logging.
        connection.execute(u"PRAGMA wal_checkpoint(TRUNCATE);"_s);
        connection.execute(u"PRAGMA journal_mode = DELETE;"_s);
    } catch (const std::exception &error) {
        qCWarning(lcLocalDbSql) << "The unencrypted database could not be checkpointed:" << describe(error);
    }
}

QCoro::Task<void> DatabaseEncryptionService::_deleteSideFiles(QString databasePath)
{
    for (const QString &suffix : sideFileSuffixes) {
        const QString path = databasePath + suffix;
        // Each file has its own try block, so one that cannot be deleted does not keep the others
        // from being removed.
        try {
            const bool present = co_await FileOperations::exists(path);
            if (present)
                co_await FileOperations::remove(path);
        } catch (const std::exception &error) {
            qCWarning(lcLocalDbSql) << "A side file could not be deleted:" << describe(error);
        }
    }
}

QString DatabaseEncryptionService::_quote(const QString &text)
{
    QString quoted = text;
    return quoted.replace(u'\'', u"''"_s);
}

} // namespace tovira
