/*
 * Locks the same database in three ways, one after the other, and checks that neither a start nor
 * a sign-in changes anything on the disk or in the store. Each round locks, starts a run, tries to
 * sign in, compares with the snapshots, then restores the key and expects the kept session and all
 * the doctors back. The rounds share one session, so each has to leave the database closed and the
 * key in place for the next.
 */
#include "locked_database_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::filesOf;
using test::LockedDatabaseSession;
const QString &keyEntry = DatabaseEncryptionService::keyEntry;

TEST_F(LockedDatabaseSession, StartAndSignInSayWhyUntilTheKeyIsBackWithEveryRow)
{
    struct Case
    {
        const char *name;
        // Changes the secure store so that the next run cannot get the right key. It runs while
        // the database is closed.
        std::function<void(test::StandinSession &)> lock;
        QString message;
        // The wrong key is tried offline, the other two online; the message must not depend on the
        // connection.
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

        // Closed first, so the files are at rest, as they were when the snapshot was taken.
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
        EXPECT_EQ(holder->state().profile->fields().id, admin.userId);
        EXPECT_EQ(holder->error(), QString());
        const auto database = container->read(appDatabaseProvider);
        QStringList stored;
        for (const auto &doctor : QCoro::waitFor(database->select(database->doctorsTable()).get()))
            stored.append(doctor.id);
        // The query asks for no order, so the ids are sorted before they are compared.
        stored.sort();
        EXPECT_EQ(stored, doctorIds);
        closeDatabase();
    }
}

} // namespace
} // namespace tovira
