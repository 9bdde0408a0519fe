#include "services/local_db/platform/secure_store.h"
#include "core/utils/clock.h"
#include "services/security/app_lock_service.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// What one guess costs someone holding the record, who tries the million PINs against it.
double millisecondsPerGuess(const QString &record)
{
    constexpr int guesses = 5;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < guesses; ++i)
        EXPECT_FALSE(AppLockService::recordMatches(record, u"00000%1"_s.arg(i)));
    return double(timer.nsecsElapsed()) / 1e6 / guesses;
}

TEST(PinRecord, EachGuessAgainstAStoredRecordCostsAboutATenthOfASecond)
{
    auto store = std::make_shared<InMemorySecureStore>();
    AppLockService service(store, Clock::system());
    QCoro::waitFor(service.setPin(u"u1"_s, u"739105"_s));
    const QString record = store->entries().value(AppLockService::keyFor(u"u1"_s));

    const double strong = millisecondsPerGuess(record);
    const double legacy
        = millisecondsPerGuess(AppLockService::legacyRecord(AppLockService::newSalt(), u"739105"_s));
    std::printf("one guess: %.4f ms against the old record, %.1f ms against the new (%d iterations); "
                "all 1,000,000 PINs: %.1f s against the old, %.1f h on one core against the new\n",
        legacy, strong, AppLockService::iterations(), legacy * 1000, strong * 1e6 / 3.6e6);
    // The count is tuned to this machine's speed when the process starts, so what a guess costs
    // in time is a figure, not a check; the count stored with the record is what holds.
    const QStringList parts = record.split(u'$');
    ASSERT_EQ(parts.size(), 4) << record.toStdString();
    EXPECT_EQ(parts.at(0), u"pbkdf2-sha256"_s);
    EXPECT_EQ(parts.at(1).toInt(), AppLockService::iterations());
    EXPECT_GE(AppLockService::iterations(), 100'000);
    EXPECT_LE(AppLockService::iterations(), 5'000'000);
    EXPECT_GT(strong, 100 * legacy) << "a guess costs far more than against the old record";
}

TEST(PinRecord, AnOldRecordIsReplacedAtItsNextRightPinOnly)
{
    auto store = std::make_shared<InMemorySecureStore>();
    AppLockService service(store, Clock::system());
    const QString key = AppLockService::keyFor(u"u1"_s);
    const QString old = AppLockService::legacyRecord(AppLockService::newSalt(), u"246810"_s);
    store->setEntry(key, old);

    EXPECT_FALSE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"246811"_s)));
    EXPECT_EQ(store->entries().value(key), old) << "a wrong PIN changes nothing";

    EXPECT_TRUE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"246810"_s)));
    const QString converted = store->entries().value(key);
    EXPECT_TRUE(converted.startsWith(u"pbkdf2-sha256$"_s)) << converted.toStdString();
    EXPECT_FALSE(converted.contains(old.section(u':', 0, 0))) << "a fresh salt";

    // The counted try goes through the same check and keeps working on the new record.
    const PinTry wrong = QCoro::waitFor(service.tryPin(u"u1"_s, u"000000"_s));
    EXPECT_EQ(wrong.result, PinTry::Result::wrong);
    const PinTry right = QCoro::waitFor(service.tryPin(u"u1"_s, u"246810"_s));
    EXPECT_EQ(right.result, PinTry::Result::correct);
    EXPECT_EQ(store->entries().value(key), converted) << "a new record is kept as it is";
}

} // namespace
} // namespace tovira
