/*
 * Checks how the app lock PIN is stored, verified and removed, using an in-memory store in place
 * of the system's keyring. The service and the test share that store, so a test can read the raw
 * record after setPin or plant a damaged one before verifyPin. Two record layouts occur: the
 * current one with four parts split by $, and an older one of salt, colon and hash. Calls expected
 * to throw go through a coroutine that turns the exception into its message.
 */
#include "core/utils/clock.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/app_lock_service.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// QCoro::waitFor never returns when the task throws, so failures are caught in a coroutine.
QCoro::Task<QString> failureOf(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        // The message is returned as text, so an empty result stands for success.
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

class AppLockServiceTest : public ::testing::Test
{
protected:
    // Declared before the service, whose initializer uses it; members are initialized in order of
    // declaration.
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    AppLockService service { store, Clock::system() };
    // The user id ends the key, which keeps one record per user.
    const QString key = u"tovira.app_lock_pin.u1"_s;
};

TEST_F(AppLockServiceTest, StoresASaltedHashRecordThatVerifies)
{
    QCoro::waitFor(service.setPin(u"u1"_s, u"482913"_s));
    // Read straight from the store, so the check covers what is really written and not what the
    // service reports.
    const QString record = store->entries().value(key);

    // "pbkdf2-sha256$<iterations>$<salt: 16 bytes, URL-safe Base64 with padding>$<hex of 32 bytes>"
    const QRegularExpressionMatch match
        = QRegularExpression(u"^pbkdf2-sha256\\$([0-9]+)\\$([A-Za-z0-9_-]{22}==)\\$[0-9a-f]{64}$"_s)
              .match(record);
    ASSERT_TRUE(match.hasMatch()) << record.toStdString();
    // A lower bound and not an exact figure, because the count may differ from one run to another.
    EXPECT_GE(match.captured(1).toInt(), 100'000);
    // 16 bytes are 128 bits, which take 22 Base64 characters of 6 bits, plus two of padding.
    EXPECT_EQ(QByteArray::fromBase64(match.captured(2).toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);

    EXPECT_TRUE(QCoro::waitFor(service.hasPin(u"u1"_s)));
    EXPECT_TRUE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"482913"_s)));
    EXPECT_FALSE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"482914"_s)));
    EXPECT_FALSE(QCoro::waitFor(service.verifyPin(u"u2"_s, u"482913"_s))) << "records are per user";
}

TEST_F(AppLockServiceTest, SettingTheSamePinTwiceUsesAFreshSalt)
{
    QCoro::waitFor(service.setPin(u"u1"_s, u"111111"_s));
    const QString first = store->entries().value(key);
    QCoro::waitFor(service.setPin(u"u1"_s, u"111111"_s));
    const QString second = store->entries().value(key);
    EXPECT_NE(first, second);
    // The replaced record still matches on its own, because each record carries the salt it was
    // made with.
    EXPECT_TRUE(AppLockService::recordMatches(first, u"111111"_s));
    EXPECT_TRUE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"111111"_s)));
}

TEST_F(AppLockServiceTest, RefusesAnythingButSixAsciiDigits)
{
    // The last case has six characters that Unicode counts as digits, so a test such as
    // QChar::isDigit would let it through.
    const QString cases[] = { u"12345"_s, u"1234567"_s, u"12345a"_s, u""_s, u" 12345"_s, u"12 456"_s,
        u"\u0661\u0662\u0663\u0664\u0665\u0666"_s /* Arabic-Indic digits */ };
    for (const QString &pin : cases) {
        SCOPED_TRACE(pin.toStdString());
        EXPECT_FALSE(AppLockService::isValidPin(pin));
        EXPECT_EQ(
            QCoro::waitFor(failureOf(service.setPin(u"u1"_s, pin))), u"PIN must contain exactly 6 digits."_s);
    }
    // A refused PIN must leave nothing behind in the store.
    EXPECT_TRUE(store->entries().isEmpty());
    // A PIN is text and not a number, so leading zeros count.
    EXPECT_TRUE(AppLockService::isValidPin(u"000000"_s));
}

TEST_F(AppLockServiceTest, DamagedRecordsNeverMatch)
{
    const QString salt = AppLockService::newSalt();
    // The salt takes indexes 0 to 23, the colon index 24 and the 64 hex digits the rest, 89
    // characters in all. The cuts at 24, 25 and 88 below rely on this.
    const QString good = AppLockService::legacyRecord(salt, u"123456"_s);
    const QString strong = AppLockService::makeRecord(salt, u"123456"_s);
    // Parts 0 to 3 are the scheme, the iteration count, the salt and the derived key. The count of
    // 2000000000 used below still fits a 32-bit int, so parsing alone does not reject it; an upper
    // limit has to.
    const QStringList parts = strong.split(u'$');
    const QString cases[] = {
        good.left(24) + good.mid(25), // no colon
        u":"_s + good.mid(25), // colon first
        salt + u":"_s, // colon last
        good.left(88), // hash one character short
        good + u"0"_s, // hash one character long
        good.left(25) + good.mid(25).toUpper(),
        strong.chopped(1), // derived key one character short
        u"pbkdf2-sha1$"_s + parts.mid(1).join(u'$'), // another scheme
        parts.at(0) + u"$1$"_s + salt + u'$' + parts.at(3), // too few iterations to be ours
        parts.at(0) + u"$2000000000$"_s + salt + u'$' + parts.at(3), // a check that would never end
        parts.at(0) + u'$' + parts.at(1) + u"$$"_s + parts.at(3), // no salt
        strong + u"$x"_s,
    };
    for (const QString &record : cases) {
        SCOPED_TRACE(record.toStdString());
        store->setEntry(key, record);
        // The PIN is the right one for each record before it was damaged, so a refusal can come
        // from the damage alone. The answer must be false and not an exception.
        EXPECT_FALSE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"123456"_s)));
    }
}

TEST_F(AppLockServiceTest, HasPinOnlyForANonEmptyRecordAndRemoveDeletesIt)
{
    EXPECT_FALSE(QCoro::waitFor(service.hasPin(u"u1"_s)));
    // The key exists but its value is empty, which counts as having no PIN.
    store->setEntry(key, QString());
    EXPECT_FALSE(QCoro::waitFor(service.hasPin(u"u1"_s)));
    QCoro::waitFor(service.setPin(u"u1"_s, u"654321"_s));
    QCoro::waitFor(service.removePin(u"u1"_s));
    // Removal deletes the key itself and does not just blank its value.
    EXPECT_FALSE(store->entries().contains(key));
    EXPECT_FALSE(QCoro::waitFor(service.verifyPin(u"u1"_s, u"654321"_s)));
}

TEST_F(AppLockServiceTest, StoreFailuresPassToTheCaller)
{
    store->failNext(u"keyring locked"_s);
    EXPECT_EQ(QCoro::waitFor(failureOf(service.setPin(u"u1"_s, u"123456"_s))), u"keyring locked"_s);
    // The first failure was used up by setPin, so it has to be set again.
    store->failNext(u"keyring locked"_s);
    // failureOf takes a task without a result, so this wrapper drops the bool. The lambda is kept
    // in a variable because its capture lives in the closure, which must outlast the running
    // coroutine.
    auto verify = [this]() -> QCoro::Task<void> { (void)co_await service.verifyPin(u"u1"_s, u"123456"_s); };
    EXPECT_EQ(QCoro::waitFor(failureOf(verify())), u"keyring locked"_s);
}

} // namespace
} // namespace tovira
