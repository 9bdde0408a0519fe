/*
 * Stores, checks and counts tries of a PIN per user, with two secure-store entries for each: the
 * PIN record and the attempts record. A counted try runs through tryPin, which reads the count,
 * refuses while a wait runs, stores the raised count and then calls verifyPin. Calling verifyPin
 * directly neither reads nor raises the count. Key derivation is handed to the thread pool, with
 * the coroutine frame keeping the referenced values alive until it resumes. Each new record
 * carries its own salt and iteration count, so a check needs nothing measured in this run.
 */
#include "services/security/app_lock_service.h"

#include "core/utils/clock.h"
#include "platform/threads/thread_pool_task.h"
#include "services/local_db/platform/secure_store.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PinFormatError::PinFormatError()
    : std::invalid_argument(AppLockService::pinFormatMessage.toStdString())
{
}

QString PinFormatError::message() const
{
    return AppLockService::pinFormatMessage;
}

AppLockService::AppLockService(std::shared_ptr<SecureStore> store, const Clock &clock)
    : _store(std::move(store))
    , _clock(&clock)
{
}

QCoro::Task<bool> AppLockService::hasPin(QString userId) const
{
    // An empty entry counts as no PIN here, and verifyPin agrees: empty text has no '$', is read
    // as a legacy record and fails there for lack of a colon.
    const auto record = co_await _store->read(keyFor(userId));
    co_return record && !record->isEmpty();
}

QCoro::Task<void> AppLockService::setPin(QString userId, QString pin) const
{
    if (!isValidPin(pin))
        throw PinFormatError();
    QString record;
    co_await runOnThreadPool([&record, &pin] { record = makeRecord(newSalt(), pin); });
    // The count is cleared only after the new record is written; if the write throws, the old PIN
    // and its count both stay.
    co_await _store->write(keyFor(userId), record);
    co_await _store->remove(attemptsKeyFor(userId));
}

QCoro::Task<bool> AppLockService::verifyPin(QString userId, QString pin) const
{
    const auto record = co_await _store->read(keyFor(userId));
    if (!record)
        co_return false;
    // The derivation takes about a tenth of a second: off this thread, which draws the window.
    bool matches = false;
    co_await runOnThreadPool([&matches, &record, &pin] { matches = recordMatches(*record, pin); });
    if (matches && isLegacyRecord(*record)) {
        // The only moment the PIN is known: the quick old hash gives way to the slow one.
        QString upgraded;
        co_await runOnThreadPool([&upgraded, &pin] { upgraded = makeRecord(newSalt(), pin); });
        co_await _store->write(keyFor(userId), upgraded);
    }
    co_return matches;
}

QCoro::Task<void> AppLockService::removePin(QString userId) const
{
    co_await _store->remove(keyFor(userId));
    co_await _store->remove(attemptsKeyFor(userId));
}

// With 5 free tries, 4 failures give 0 s, 5 give 30 s, 6 give 60 s and 11 give 1920 s; 12 would
// give 3840 s and is cut to 3600 s.
std::chrono::seconds AppLockService::waitAfter(int failures)
{
    if (failures < freeTries)
        return std::chrono::seconds(0);
    // The cap keeps the shift within qint64 however large the stored count is; 16 doublings are
    // already far beyond longestWait.
    const int doublings = std::min(failures - freeTries, 16);
    return std::min<std::chrono::seconds>(firstWait * (qint64(1) << doublings), longestWait);
}

QCoro::Task<PinAttempts> AppLockService::attempts(QString userId) const
{
    const auto record = co_await _store->read(attemptsKeyFor(userId));
    if (!record)
        co_return PinAttempts {};
    // "failures:retry at"; a record that does not read so counts as the tries that earn a wait.
    const QStringList parts = record->split(u':');
    bool failuresRead = false;
    bool retryRead = false;
    PinAttempts found;
    if (parts.size() == 2) {
        found.failures = parts.at(0).toInt(&failuresRead);
        found.retryAtMs = parts.at(1).toLongLong(&retryRead);
    }
    // Damaged text becomes 5 failures with no wait running: the next try is allowed at once, but
    // if wrong it is the sixth and earns 60 s.
    if (!failuresRead || !retryRead || found.failures < 0 || found.retryAtMs < 0)
        found = { freeTries, 0 };
    const qint64 now = _clock->now().millisecondsSinceEpoch();
    const qint64 longest = std::chrono::milliseconds(waitAfter(found.failures)).count();
    // With 5 failures the wait can end at most 30 s from now, so a stored time an hour ahead is
    // returned as now plus 30 s.
    if (found.retryAtMs > now + longest)
        found.retryAtMs = now + longest;
    co_return found;
}

QCoro::Task<void> AppLockService::storeAttempts(const QString &userId, const PinAttempts &attempts) const
{
    co_await _store->write(attemptsKeyFor(userId),
        QString::number(attempts.failures) + u':' + QString::number(attempts.retryAtMs));
}

QCoro::Task<PinTry> AppLockService::tryPin(QString userId, QString pin) const
{
    const PinAttempts before = co_await attempts(userId);
    const qint64 now = _clock->now().millisecondsSinceEpoch();
    if (before.retryAtMs > now)
        co_return PinTry { PinTry::Result::waiting, before };
    // The wait is worked out as if this try were wrong. With 4 failures before, the count stored
    // is 5 and the retry time is now plus 30 s; with 2 before, it is 3 and the time stays 0.
    const qint64 wait = std::chrono::milliseconds(waitAfter(before.failures + 1)).count();
    const PinAttempts counted { before.failures + 1, wait > 0 ? now + wait : 0 };
    co_await storeAttempts(userId, counted);
    const bool correct = co_await verifyPin(userId, pin);
    if (!correct)
        co_return PinTry { PinTry::Result::wrong, counted };
    // Reached only after a match. If verifyPin throws instead, the try stored above remains
    // counted.
    co_await _store->remove(attemptsKeyFor(userId));
    co_return PinTry { PinTry::Result::correct, {} };
}

bool AppLockService::isValidPin(const QString &pin)
{
    // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of
    // other scripts.
    return pin.size() == 6
        && std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Sixteen bytes from the system generator become 24 characters of URL-safe Base64. That alphabet
// has neither '$' nor ':', so the salt cannot disturb the splitting of either record form.
QString AppLockService::newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    auto *random = QRandomGenerator::system();
    for (auto &byte : bytes)
        byte = static_cast<char>(random->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

namespace {

const QString recordScheme = QStringLiteral("pbkdf2-sha256");
// Below this a stored count is not ours; above it one check would hold the lock screen for
// minutes: either way the record is taken as damaged.
constexpr int fewestIterations = 100'000;
constexpr int mostIterations = 20'000'000;

// A difference in length returns at once; for equal lengths, any differing bit stays set in the
// accumulator until the end.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // Every position is compared so that the time taken does not show where they differ.
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

QString legacyHash(const QString &salt, const QString &pin)
{
    const QByteArray input = (salt + u':' + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

// Splits at the first colon and refuses an empty salt or an empty hash before anything is
// computed.
bool legacyRecordMatches(const QString &record, const QString &pin)
{
    const qsizetype colon = record.indexOf(u':');
    if (colon <= 0 || colon == record.size() - 1)
        return false;
    return sameText(record.mid(colon + 1), legacyHash(record.left(colon), pin));
}

} // namespace

int AppLockService::iterations()
{
    // Measured once a run, so that a check costs about a tenth of a second on this machine.
    static const int measured = [] {
        // If the probe of 20,000 iterations takes 10 ms, a 100 ms target gives 200,000. The floor
        // of 1 ns avoids division by zero.
        constexpr int probe = 20'000;
        QElapsedTimer timer;
        timer.start();
        (void)derive(u"probe"_s, u"000000"_s, probe);
        const qint64 nanoseconds = std::max<qint64>(timer.nsecsElapsed(), 1);
        const qint64 count = qint64(probe) * std::chrono::nanoseconds(targetCheckTime).count() / nanoseconds;
        // New records stop at 5,000,000 iterations, a quarter of what recordMatches accepts, so a
        // record made here always falls within the range it checks.
        return int(std::clamp<qint64>(count, fewestIterations, mostIterations / 4));
    }();
    return measured;
}

// The salt goes in as the UTF-8 of its text, not as decoded Base64, so the text must be stored
// unchanged. The 32 output bytes become the 64 hex characters that recordMatches expects.
QString AppLockService::derive(const QString &salt, const QString &pin, int iterations)
{
    const QByteArray password = pin.toUtf8();
    const QByteArray saltBytes = salt.toUtf8();
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
            reinterpret_cast<const unsigned char *>(saltBytes.constData()), int(saltBytes.size()), iterations,
            EVP_sha256(), int(sizeof out), out)
        != 1)
        throw std::runtime_error("The PIN could not be derived.");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), int(sizeof out)).toHex());
}

QString AppLockService::makeRecord(const QString &salt, const QString &pin)
{
    const int count = iterations();
    return recordScheme + u'$' + QString::number(count) + u'$' + salt + u'$' + derive(salt, pin, count);
}

QString AppLockService::legacyRecord(const QString &salt, const QString &pin)
{
    return salt + u':' + legacyHash(salt, pin);
}

bool AppLockService::isLegacyRecord(const QString &record)
{
    // Only the newer form contains '$'. Any other text, damaged or not, takes the legacy path and
    // must pass its checks there.
    return !record.contains(u'$');
}

bool AppLockService::recordMatches(const QString &record, const QString &pin)
{
    if (isLegacyRecord(record))
        return legacyRecordMatches(record, pin);
    const QStringList parts = record.split(u'$');
    if (parts.size() != 4 || parts.at(0) != recordScheme || parts.at(2).isEmpty())
        return false;
    bool read = false;
    const int count = parts.at(1).toInt(&read);
    // The range is checked before deriving, so a damaged count cannot start an overlong
    // computation.
    if (!read || count < fewestIterations || count > mostIterations || parts.at(3).size() != 64)
        return false;
    // Uses the count from the record, not iterations(), so a record still matches when this run
    // measures a different speed.
    return sameText(parts.at(3), derive(parts.at(2), pin, count));
}

} // namespace tovira
