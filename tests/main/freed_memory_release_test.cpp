#include "main/freed_memory_release.h"
#include "routes/app_router.h"

#include <QSignalSpy>
#include <QTest>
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
    QSignalSpy released(&release, &FreedMemoryRelease::released);

    // A page put on top frees nothing.
    router.push(u"/patients/search"_s);
    router.push(u"/patients/p1"_s);
    QTest::qWait(120);
    EXPECT_EQ(released.count(), 0);

    // Back one page: one release, after the stack stayed still; a page opened meanwhile waits it out.
    router.pop();
    QTest::qWait(20);
    router.push(u"/patients/p2"_s);
    QTest::qWait(40);
    EXPECT_EQ(released.count(), 0);
    ASSERT_TRUE(released.wait(500));
    EXPECT_EQ(collections, 1);

    // A stack replaced by another page, and a router given up, free their pages too.
    router.go(u"/billing"_s);
    ASSERT_TRUE(released.wait(500));
    AppRouter next(admin());
    release.follow(&next);
    ASSERT_TRUE(released.wait(500));
    EXPECT_EQ(collections, 3);
    QTest::qWait(120);
    EXPECT_EQ(released.count(), 3);
}

} // namespace
} // namespace tovira
