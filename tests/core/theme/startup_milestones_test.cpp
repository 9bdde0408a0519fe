#include "core/theme/startup_milestones.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(StartupMilestones, StartUpWorkWaitsForTheFiguresOrASettleTimeAfterTheFirstFrame)
{
    StartupMilestones &milestones = *StartupMilestones::instance();
    QObject context;
    auto gone = std::make_unique<QObject>();
    QStringList ran;
    milestones.holdUntilFirstFrame(60'000, 60'000);
    milestones.afterStartupSettled(&context, [&] { ran << u"push"_s; });
    milestones.afterStartupSettled(gone.get(), [&] { ran << u"gone"_s; });
    milestones.afterFirstFrame(&context, [&] { ran << u"reads"_s; });
    milestones.markFirstFrame();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, QStringList { u"reads"_s }) << "the first frame opens the screens' reads only";

    gone.reset();
    milestones.markDashboardFigures();
    EXPECT_EQ(ran, QStringList { u"reads"_s }) << "not inside the figures' delivery";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (QStringList { u"reads"_s, u"push"_s })) << "an action whose context is gone is dropped";
    milestones.afterStartupSettled(&context, [&] { ran << u"later"_s; });
    EXPECT_EQ(ran.last(), u"later"_s) << "settled: at once";

    // The first page is not the dashboard (sign-in, the lock): the settle time opens the gate,
    // counted from the first frame. Here the first frame is the fallback's, due after the settle
    // time would have ended had it counted from the hold: the order of the two shows which.
    ran.clear();
    milestones.holdUntilFirstFrame(60, 30);
    milestones.afterFirstFrame(&context, [&] { ran << u"reads"_s; });
    milestones.afterStartupSettled(&context, [&] { ran << u"push"_s; });
    ASSERT_TRUE(test::waitUntil([&] { return ran.contains(u"push"_s); }));
    EXPECT_EQ(ran, (QStringList { u"reads"_s, u"push"_s })) << "the settle time counts from the first frame";
    EXPECT_FALSE(milestones.settling());
}

} // namespace
} // namespace tovira
