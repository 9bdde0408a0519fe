#pragma once

#include "services/local_db/tables/app_database_tables.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <sqlite3.h>

#include <memory>

namespace tovira::test {

/// The seventeen tables over an in-memory connection, opened on first use, for the query layer's
/// own tests (the real database object adds the key, the file and the schema version).
class SqlTestDatabase : public AppDatabaseTables
{
public:
    SqlTestDatabase()
    {
        sqlite3 *handle = nullptr;
        sqlite3_open(":memory:", &handle);
        _connection = std::make_unique<SqlConnection>(handle);
        for (const TableDescription *table : allSchemaEntities())
            _connection->execute(table->createTableStatement());
    }

    QCoro::Task<SqlConnection *> openedConnection() override
    {
        if (_closed)
            throw SqlError(QStringLiteral("closed"));
        co_return _connection.get();
    }

    SqlConnection &connection() { return *_connection; }
    void close()
    {
        finishLiveQueries();
        _closed = true;
    }

private:
    std::unique_ptr<SqlConnection> _connection;
    bool _closed = false;
};

/// A patient row with only the fields every patient has, made and last changed at `at`.
inline PatientsTableCompanion patientRow(
    const QString &id, const QString &clinic, const QString &name, const QString &mobile, DateTime at)
{
    return PatientsTableCompanion::insert({ .id = id,
        .clinicId = clinic,
        .fullName = name,
        .mobile = mobile,
        .createdAt = at,
        .updatedAt = at });
}

/// Lets queued deliveries run, waiting for the live lists' reads under way on the worker.
inline void drainEvents()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QDeadlineTimer deadline(10'000);
    while (SqlDatabase::liveRunsUnderWay() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace tovira::test

#include "support/fake_clock.h"
#include "core/utils/local_time_zone.h"
#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"

#include <QTemporaryDir>
#include <QTimeZone>

namespace tovira::test {

/// A real database object on an encrypted file in a temporary folder, with the clock fixed at
/// `now` and local time in a zone with daylight saving time.
class QueriesFixture
{
public:
    explicit QueriesFixture(const QTimeZone &zone = QTimeZone("Europe/Berlin"))
    {
        LocalTimeZone::setForTesting(zone);
        clock.follow([this] { return now; });
        db = std::make_unique<AppDatabase>(
            std::make_shared<InMemorySecureStore>(), std::make_shared<FixedDocumentsFolder>(dir.path()), clock);
    }
    ~QueriesFixture()
    {
        await(db->close());
        db.reset();
        LocalTimeZone::reset();
    }

    DateTime now = DateTime::fromLocal(QDate(2026, 3, 20), QTime(10, 0));
    FakeClock clock;
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
};

/// A lab report of patient "p1" whose file waits in the cache at `localFile` for its upload.
inline LabReportsTableCompanion cachedLabReport(
    const QString &id, const QString &clinic, const QString &localFile, DateTime at)
{
    auto changes = LabReportsTableCompanion::insert({ .id = id,
        .clinicId = clinic,
        .patientId = QStringLiteral("p1"),
        .reportType = QStringLiteral("CBC"),
        .createdAt = at,
        .updatedAt = at });
    changes.localFilePath = localFile;
    return changes;
}

} // namespace tovira::test
