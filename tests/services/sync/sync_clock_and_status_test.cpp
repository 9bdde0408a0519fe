// The backend clock's offset as answers teach it, and the indicator's look once a run failed.

#include "core/utils/backend_clock.h"
#include "features/sync/components/sync_status_view_model.h"
#include "services/local_db/sql/sql_errors.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Times in these tests are offsets from one fixed instant: at(1, 100'000) is 1.1 seconds after
// at(0).
DateTime at(qint64 seconds, qint64 us = 0)
{
    return DateTime::fromMicrosecondsSinceEpoch(1'800'000'000'000'000LL + seconds * 1'000'000 + us, true);
}

class BackendClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The learned offset is static state of BackendClock, so it is cleared on both sides of a
        // test; otherwise one test's offset would shift the next one's times.
        BackendClock::reset();
    }
    void TearDown() override { BackendClock::reset(); }

    test::FakeClock clock { at(0) };
};

TEST_F(BackendClockTest, OffsetFollowsWhatEachAnswerAllows)
{
    struct Sample
    {
        const char *name;
        DateTime backend;
        DateTime sent;
        DateTime answered;
        qint64 resolutionUs;
        // The midpoint of the offsets still possible. The first sample allows from 7200 - 0.2 to
        // 7201 - 0 seconds, so 7200.4; the second allows 7199.9 to 7201, which raises the lower
        // end and gives 7200.45.
        qint64 expectedOffsetUs;
    };
    // One sequence: each sample meets the offset the ones before it left.
    const Sample samples[] = {
        { "a Date header two hours ahead, whole seconds", at(7200), at(0), at(0, 200'000), 1'000'000,
            7200'000'000LL + 400'000 },
        { "a later header narrows what the offset can be", at(7201), at(1), at(1, 100'000), 1'000'000,
            7200'000'000LL + 450'000 },
        { "a row time to the microsecond narrows it", at(7202, 100'000), at(2), at(2, 20'000), 0,
            7200'000'000LL + 90'000 },
        { "the device clock set forward ten minutes moves it", at(7203), at(603), at(603, 10'000), 0,
            6600'000'000LL - 5'000 },
        { "an answer that came before it left is ignored", at(0), at(10), at(5), 0, 6600'000'000LL - 5'000 },
    };
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.name);
        // The third sample leaves 7200.08 to 7200.1, hence 7200.09. The fourth allows 6599.99 to
        // 6600, which does not overlap that range, so it replaces the range instead of narrowing
        // it. The order of the samples therefore matters.
        BackendClock::learn(s.backend, s.sent, s.answered, s.resolutionUs);
        ASSERT_TRUE(BackendClock::offsetMicroseconds());
        EXPECT_EQ(*BackendClock::offsetMicroseconds(), s.expectedOffsetUs);
    }
    // The fake clock still stands at at(0), so the result is the last offset alone, 6599.995
    // seconds.
    EXPECT_EQ(BackendClock::now(clock), at(0).addMicroseconds(6600'000'000LL - 5'000));
}

TEST_F(BackendClockTest, OffsetPastADayIsToldButNotStampedAndAKeptOneYieldsToALearnedOne)
{
    // With nothing learned or restored, the offset counts as zero and as trusted.
    EXPECT_EQ(BackendClock::now(clock), at(0));
    EXPECT_TRUE(BackendClock::offsetTrusted());

    // A restored offset of minus ten minutes is applied at once, but does not count as a change
    // that needs keeping again.
    BackendClock::restore(-600'000'000LL, 1000);
    EXPECT_EQ(BackendClock::now(clock), at(-600));
    EXPECT_FALSE(BackendClock::changedSinceKept());

    // Sent and answered at the same instant, so the offset is exactly three days. It replaces the
    // restored value, and being past a day it is no longer trusted.
    BackendClock::learn(at(3 * 24 * 3600), at(0), at(0));
    EXPECT_FALSE(BackendClock::offsetTrusted());
    EXPECT_TRUE(BackendClock::changedSinceKept());
    // Edits keep the device's time; the backend's own time still bounds what a pull takes.
    EXPECT_EQ(BackendClock::now(clock), at(0));
    EXPECT_EQ(BackendClock::backendNow(clock), at(3 * 24 * 3600));
    // Restoring after something was learned has no effect: the three days stay, not the zero
    // passed here.
    BackendClock::restore(0, 0);
    EXPECT_EQ(*BackendClock::offsetMicroseconds(), 3 * 24 * 3600 * 1'000'000LL);
}

// The defaults describe a backend that answered and a run with no message, so a case spells out
// only what differs.
SyncStatusInputs inputsOf(SyncPhase phase, qint64 pending = 0, std::optional<bool> answered = true,
    QList<SyncError> failedItems = {}, QString runFailure = {})
{
    SyncStatusInputs inputs;
    inputs.phase = phase;
    inputs.online = true;
    inputs.pendingCount = pending;
    inputs.backendAnswered = answered;
    inputs.failedItems = std::move(failedItems);
    inputs.runFailure = std::move(runFailure);
    return inputs;
}

TEST(SyncStatusLook, FailedRunNeverReadsAsSynced)
{
    struct Case
    {
        const char *name;
        SyncStatusInputs inputs;
        QString icon;
        QString pending;
        // Whether a failure text must be shown. The second case expects one although its
        // runFailure is empty, so a failed phase alone must be enough.
        bool saysWhy;
    };
    const SyncError failedItem(u"patients"_s, u"Something went wrong. Please try again."_s);
    const Case cases[] = {
        { "pull failed with 500, nothing pending", inputsOf(SyncPhase::error, 0, true, {}, u"Boom."_s),
            u"error_outline"_s, u"No changes waiting to sync."_s, true },
        { "pull failed, two changes pending", inputsOf(SyncPhase::error, 2), u"error_outline"_s,
            u"2 changes waiting to sync."_s, true },
        { "the backend gave no answer", inputsOf(SyncPhase::error, 0, false), u"cloud_off"_s,
            u"No changes waiting to sync."_s, true },
        { "failed with failed items", inputsOf(SyncPhase::error, 0, true, { failedItem }), u"error_outline"_s,
            u"No changes waiting to sync."_s, true },
        { "a run that completed", inputsOf(SyncPhase::idle), u"cloud_done"_s, u"Everything is synced."_s,
            false },
        { "a failed run, then syncing again", inputsOf(SyncPhase::syncing, 0, std::nullopt), u"sync"_s,
            u"Everything is synced."_s, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SyncStatusLook look = syncStatusLook(c.inputs);
        const SyncStatusTexts texts = syncStatusTexts(c.inputs);
        EXPECT_EQ(look.icon, c.icon);
        EXPECT_EQ(texts.pending, c.pending);
        EXPECT_EQ(!texts.runFailure.isEmpty(), c.saysWhy);
    }
    // A message given by the run is shown word for word after the fixed opening.
    const SyncStatusTexts said = syncStatusTexts(inputsOf(SyncPhase::error, 0, true, {}, diskFullMessage()));
    EXPECT_EQ(said.runFailure, u"The last sync did not finish: "_s + diskFullMessage());
}

} // namespace
} // namespace tovira
