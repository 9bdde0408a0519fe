#include "main/freed_memory_release.h"
#include "routes/app_router.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

UserProfile admin()
{
    UserProfile::Fields fields;
    fields.id = u"u1"_s;
    fields.role = UserRole::admin;
    return UserProfile(fields);
}

TEST(FreedMemoryRelease, CollectsOnceAPageLeftAndTheStackStayedStill)
{
    AppRouter router(admin());
    int collections = 0;
    FreedMemoryRelease release([&collections]() -> QCoro::Task<void> {
        ++collections;
        co_return;
    });
    release.setDelay(50);
    release.follow(&router);
    // What the release did, in order. A release comes only at the end of a wait, so a wait that
    // never began proves that none is coming, on a machine of any speed.
    QStringList events;
    QObject::connect(&release, &FreedMemoryRelease::waitStarted, [&events] { events.append(u"wait"_s); });
    QObject::connect(&release, &FreedMemoryRelease::released, [&events] { events.append(u"release"_s); });
    const auto releasedAfter = [&events](qsizetype count) {
        return test::waitUntil([&events, count] { return events.count(u"release"_s) >= count; });
    };

    // A page put on top frees nothing: no wait begins.
    router.push(u"/patients/search"_s);
    router.push(u"/patients/p1"_s);
    EXPECT_EQ(events, QStringList());

    // Back one page: a wait begins, and a page opened before it ended begins it again; the one
    // release comes at the end of the second wait.
    router.pop();
    EXPECT_EQ(events, QStringList { u"wait"_s });
    router.push(u"/patients/p2"_s);
    EXPECT_EQ(events, (QStringList { u"wait"_s, u"wait"_s }));
    ASSERT_TRUE(releasedAfter(1));
    EXPECT_EQ(events, (QStringList { u"wait"_s, u"wait"_s, u"release"_s }));
    EXPECT_EQ(collections, 1);

    // A stack replaced by another page, and a router given up, free their pages too. Every wait
    // begun has ended in its release: nothing more is coming.
    events.clear();
    router.go(u"/billing"_s);
    ASSERT_TRUE(releasedAfter(1));
    AppRouter next(admin());
    release.follow(&next);
    ASSERT_TRUE(releasedAfter(2));
    EXPECT_EQ(events, (QStringList { u"wait"_s, u"release"_s, u"wait"_s, u"release"_s }));
    EXPECT_EQ(collections, 3);
}

} // namespace
} // namespace tovira
