#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/security/database_encryption_service.h"
#include "support/standin_session.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const QString &keyEntry = DatabaseEncryptionService::keyEntry;

/// Every file of the folder with its bytes.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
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
        ASSERT_TRUE(settled()->signedIn()) << settled()->error().toStdString();
        const auto database = container->read(appDatabaseProvider);
        const DateTime now = DateTime::now();
        for (const QString &id : doctorIds) {
            QCoro::waitFor(database->upsertRow(database->doctorsTable(),
                DoctorsTableCompanion::insert({ .id = id,
                    .clinicId = admin.clinicId,
                    .fullName = u"Dr. "_s + id,
                    .createdAt = now,
                    .updatedAt = now })));
        }
        QCoro::waitFor(database->close());
        key = session.store->entries().value(keyEntry);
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
        closeDatabase();
        container.reset();
        ASSERT_TRUE(session.start());
        makeContainer();
    }
    void closeDatabase()
    {
        if (container && container->exists(appDatabaseProvider))
            QCoro::waitFor(container->read(appDatabaseProvider)->close());
    }
    std::shared_ptr<AuthNotifier> settled() { return test::StandinSession::settled(*container); }

    const QStringList doctorIds = { u"d1"_s, u"d2"_s, u"d3"_s };
    test::StandinSession session;
    std::unique_ptr<ProviderContainer> container;
    test::Account admin;
    QString key;
    bool online = true;
};

TEST_F(LockedDatabaseSession, StartAndSignInSayWhyUntilTheKeyIsBackWithEveryRow)
{
    struct Case
    {
        const char *name;
        std::function<void(test::StandinSession &)> lock;
        QString message;
        bool online;
    };
    const Case cases[] = {
        { "key entry missing", [](test::StandinSession &s) { QCoro::waitFor(s.store->remove(keyEntry)); },
            DatabaseLockedError::keyMessage, true },
        { "key of another machine",
            [](test::StandinSession &s) { s.store->setEntry(keyEntry, u"a key of another machine"_s); },
            DatabaseLockedError::keyMessage, false },
        { "store read fails", [](test::StandinSession &s) { s.store->failReadsOf(keyEntry); },
            DatabaseLockedError::storeMessage, true },
    };
    const QString folder = session.documents->path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.lock(session);
        online = c.online;
        const auto filesBefore = filesOf(folder);
        const auto keyBefore = session.store->entries().value(keyEntry, u"(none)"_s);

        // The start keeps the stored session and says why it is not resumed.
        startRun();
        auto holder = settled();
        EXPECT_FALSE(holder->signedIn());
        EXPECT_EQ(holder->error(), c.message);
        EXPECT_TRUE(session.sessionKept());

        // Signing in fails the same way before the backend is asked.
        session.requests.clear();
        QCoro::waitFor(holder->login(admin.email, admin.password, true));
        EXPECT_FALSE(holder->signedIn());
        EXPECT_EQ(holder->error(), c.message);
        EXPECT_TRUE(session.sentBodies(u"password"_s).isEmpty()) << "no sign-in request";

        closeDatabase();
        EXPECT_EQ(filesOf(folder), filesBefore) << "the file as it was, and no second database";
        EXPECT_EQ(session.store->entries().value(keyEntry, u"(none)"_s), keyBefore)
            << "the key entry as it was";

        // The right key back: the next start resumes the session over every row.
        session.store->failReadsOf(std::nullopt);
        session.store->setEntry(keyEntry, key);
        startRun();
        holder = settled();
        ASSERT_TRUE(holder->signedIn()) << holder->error().toStdString();
        EXPECT_EQ(holder->state().profile->id(), admin.userId);
        EXPECT_EQ(holder->error(), QString());
        const auto database = container->read(appDatabaseProvider);
        QStringList stored;
        for (const auto &doctor : QCoro::waitFor(database->select(database->doctorsTable()).get()))
            stored.append(doctor.id);
        stored.sort();
        EXPECT_EQ(stored, doctorIds);
        closeDatabase();
    }
}

} // namespace
} // namespace tovira
