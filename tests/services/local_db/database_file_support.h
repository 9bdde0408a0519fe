#pragma once

#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/raw_sqlite_connection.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/database_encryption_service.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <exception>
#include <optional>
#include <type_traits>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tovira::test {

/// Runs a task to its end on a nested event loop and rethrows what it threw
/// (QCoro::waitFor alone never returns from a task that throws).
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        auto run = [](QCoro::Task<T> inner, std::exception_ptr &error) -> QCoro::Task<void> {
            try {
                co_await std::move(inner);
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        auto run = [](QCoro::Task<T> inner, std::optional<T> &out,
                       std::exception_ptr &error) -> QCoro::Task<void> {
            try {
                out.emplace(co_await std::move(inner));
            } catch (...) {
                error = std::current_exception();
            }
        };
        QCoro::waitFor(run(std::move(task), result, failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}

/// A database object over a temporary documents folder and an in-memory key store.
class DatabaseFolderTest : public ::testing::Test
{
public:
    [[nodiscard]] QString databasePath() const { return dir.filePath(AppDatabase::fileName); }
    [[nodiscard]] std::unique_ptr<AppDatabase> makeDatabase() const
    {
        return std::make_unique<AppDatabase>(store, folder);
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

/// The file's tables in the order they were created.
/// The record tables, without the patient search index's own (see searchIndexTablesOf).
inline QStringList tableNamesOf(RawSqliteConnection &connection)
{
    QStringList names;
    for (const auto &row :
        connection.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                        "LIKE 'patient\\_search%' ESCAPE '\\' "
                                        "ORDER BY rowid")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

/// The patient search index: its key table, the index and the index's shadow tables.
inline QStringList searchIndexTablesOf(RawSqliteConnection &connection)
{
    QStringList names;
    for (const auto &row :
        connection.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'trigger') "
                                        "AND name LIKE 'patient\\_search%' "
                                        "ESCAPE '\\' ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

inline QStringList columnNamesOf(RawSqliteConnection &connection, const QString &table)
{
    QStringList names;
    for (const auto &row :
        connection.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { table }))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

/// The names of the file's indexes that a statement made (not those of the primary keys), sorted.
inline QStringList indexNamesOf(RawSqliteConnection &connection)
{
    QStringList names;
    for (const auto &row : connection.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace tovira::test
