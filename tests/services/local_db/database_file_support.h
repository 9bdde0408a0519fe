#pragma once

#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/raw_sqlite_connection.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/database_encryption_service.h"
#include "support/await_task.h"

#include "models/qt_print.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tovira::test {

/// A database object over a temporary documents folder and an in-memory key store.
class DatabaseFolderTest : public ::testing::Test
{
public:
    [[nodiscard]] QString databasePath() const { return dir.filePath(AppDatabase::fileName); }
    [[nodiscard]] std::unique_ptr<AppDatabase> makeDatabase() const
    {
        return std::make_unique<AppDatabase>(store, folder, Clock::system());
    }
    [[nodiscard]] QString storedKey() const
    {
        return store->entries().value(DatabaseEncryptionService::keyEntry);
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FixedDocumentsFolder> folder = std::make_shared<FixedDocumentsFolder>(dir.path());
};

/// Opens a file outside the query layer, unlocked with the key when one is given.
inline RawSqliteConnection openRaw(const QString &path, const std::optional<QString> &key)
{
    RawSqliteConnection connection = RawSqliteConnection::open(path);
    if (key)
        DatabaseEncryptionService::configureRawDatabase(connection.handle(), *key);
    return connection;
}

inline qint64 userVersionOf(RawSqliteConnection &connection)
{
    return connection.query(QStringLiteral("PRAGMA user_version;"))
        .first()
        .value(QStringLiteral("user_version"))
        .toLongLong();
}

/// The `name` of each row the statement reads, in its order.
inline QStringList namesOf(
    RawSqliteConnection &connection, const QString &sql, const QVariantList &parameters = {})
{
    QStringList names;
    for (const auto &row : connection.query(sql, parameters))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

/// The record tables in the order they were created, without the patient search index's own
/// (see searchIndexTablesOf) and the figures' day counts.
inline QStringList tableNamesOf(RawSqliteConnection &connection)
{
    return namesOf(connection,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                       "LIKE 'patient\\_search%' ESCAPE '\\' AND name <> 'figure_days' ORDER BY rowid"));
}

/// The patient search index: its key table, the index and the index's shadow tables.
inline QStringList searchIndexTablesOf(RawSqliteConnection &connection)
{
    return namesOf(connection,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger') "
                       "AND name LIKE 'patient\\_search%' ESCAPE '\\' ORDER BY name"));
}

inline QStringList columnNamesOf(RawSqliteConnection &connection, const QString &table)
{
    return namesOf(connection, QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table });
}

/// The names of the file's indexes that a statement made (not those of the primary keys), sorted.
inline QStringList indexNamesOf(RawSqliteConnection &connection)
{
    return namesOf(connection,
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"));
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tovira::test
