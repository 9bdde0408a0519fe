/*
 * Prepares a closed, encrypted database with known contents, for tests that then damage its key or
 * its session. SetUp() signs in a clinic admin, stores three doctors, closes the database and
 * keeps a copy of the key, so a test can put the key back or open the file itself. startRun()
 * plays a restart: it closes the database, drops the container and builds another over the same
 * session. filesOf() takes snapshots to compare the folder before and after.
 */
#pragma once

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/security/database_encryption_service.h"
#include "support/standin_session.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// Every file of the folder with its bytes.
inline QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is listed with empty bytes, so its name still counts in a
        // comparison.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

/// A clinic's machine whose local database is signed in, holds three doctors and is closed,
/// over the backend stand-in; each run is a new start of the program.
class LockedDatabaseSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        makeContainer();
        admin = session.backend->createClinic(u"Hill Clinic"_s);
        QCoro::waitFor(settled()->login(admin.email, admin.password, true));
        // Fatal, because the rows and the key below exist only after a sign-in that worked.
        ASSERT_TRUE(settled()->signedIn()) << settled()->error().toStdString();
        const auto database = container->read(appDatabaseProvider);
        const DateTime now = Clock::system().now();
        for (const QString &id : doctorIds) {
            QCoro::waitFor(database->upsertRow(database->doctorsTable(),
                DoctorsTableCompanion::insert({ .id = id,
                    .clinicId = admin.clinicId,
                    .fullName = u"Dr. "_s + id,
                    .createdAt = now,
                    .updatedAt = now })));
        }
        // Closed so that the tests start from files at rest, which can be compared byte for byte.
        QCoro::waitFor(database->close());
        key = session.store->entries().value(DatabaseEncryptionService::keyEntry);
        // A missing entry would give an empty string and stop the test here, before it is used as
        // the key.
        ASSERT_EQ(key.size(), 44);
    }
    void TearDown() override
    {
        closeDatabase();
        container.reset();
        session.stop();
    }

    void makeContainer()
    {
        container = session.boundContainer();
        container->overrideWithValue<AuthRepository::OnlineCheck>(
            onlineCheckProvider, [this]() -> QCoro::Task<bool> { co_return online; });
    }
    /// A new run of the program over the same secure store and files.
    void startRun()
    {
        // The database is reached through the container, so it has to be closed before the
        // container goes.
        closeDatabase();
        container.reset();
        ASSERT_TRUE(session.start());
        makeContainer();
    }
    void closeDatabase()
    {
        // Without the exists() check, read() would create a database just to close it. The
        // container is null when SetUp() skipped.
        if (container && container->exists(appDatabaseProvider))
            QCoro::waitFor(container->read(appDatabaseProvider)->close());
    }
    std::shared_ptr<AuthNotifier> settled() { return StandinSession::settled(*container); }

    // Listed in sorted order, so a sorted list of stored ids can be compared with it directly.
    const QStringList doctorIds = { u"d1"_s, u"d2"_s, u"d3"_s };
    StandinSession session;
    std::unique_ptr<ProviderContainer> container;
    Account admin;
    QString key;
    bool online = true;
};

} // namespace tovira::test
