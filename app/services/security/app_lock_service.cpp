#include "services/security/app_lock_service.h"

#include "core/utils/clock.h"
#include "services/local_db/platform/secure_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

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

AppLockService::AppLockService(std::shared_ptr<SecureStore> store)
    : _store(std::move(store))
{
}

QCoro::Task<bool> AppLockService::hasPin(QString userId) const
{
    const auto record = co_await _store->read(keyFor(userId));
    co_return record && !record->isEmpty();
}

QCoro::Task<void> AppLockService::setPin(QString userId, QString pin) const
{
    if (!isValidPin(pin))
        throw PinFormatError();
    co_await _store->write(keyFor(userId), makeRecord(newSalt(), pin));
    co_await _store->remove(attemptsKeyFor(userId));
}

QCoro::Task<bool> AppLockService::verifyPin(QString userId, QString pin) const
{
    const auto record = co_await _store->read(keyFor(userId));
    co_return record &&recordMatches(*record, pin);
}

QCoro::Task<void> AppLockService::removePin(QString userId) const
{
    co_await _store->remove(keyFor(userId));
    co_await _store->remove(attemptsKeyFor(userId));
}

std::chrono::seconds AppLockService::waitAfter(int failures)
{
    if (failures < freeTries)
        return std::chrono::seconds(0);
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
    if (!failuresRead || !retryRead || found.failures < 0 || found.retryAtMs < 0)
        found = { freeTries, 0 };
    const qint64 now = Clock::now().millisecondsSinceEpoch();
    const qint64 longest = std::chrono::milliseconds(waitAfter(found.failures)).count();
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
    const qint64 now = Clock::now().millisecondsSinceEpoch();
    if (before.retryAtMs > now)
        co_return PinTry { PinTry::Result::waiting, before };
    const qint64 wait = std::chrono::milliseconds(waitAfter(before.failures + 1)).count();
    const PinAttempts counted { before.failures + 1, wait > 0 ? now + wait : 0 };
    co_await storeAttempts(userId, counted);
    if (!co_await verifyPin(userId, pin))
        co_return PinTry { PinTry::Result::wrong, counted };
    co_await _store->remove(attemptsKeyFor(userId));
    co_return PinTry { PinTry::Result::correct, {} };
}

bool AppLockService::isValidPin(const QString &pin)
{
    return pin.size() == 6
        && std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString AppLockService::newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    auto *random = QRandomGenerator::system();
    for (auto &byte : bytes)
        byte = static_cast<char>(random->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString AppLockService::hashOf(const QString &salt, const QString &pin)
{
    const QByteArray input = (salt + u':' + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

QString AppLockService::makeRecord(const QString &salt, const QString &pin)
{
    return salt + u':' + hashOf(salt, pin);
}

bool AppLockService::recordMatches(const QString &record, const QString &pin)
{
    const qsizetype colon = record.indexOf(u':');
    if (colon <= 0 || colon == record.size() - 1)
        return false;
    const QString stored = record.mid(colon + 1);
    const QString computed = hashOf(record.left(colon), pin);
    if (stored.size() != computed.size())
        return false;
    // Every position is compared so that the time taken does not show where they differ.
    char16_t difference = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        difference |= stored.at(i).unicode() ^ computed.at(i).unicode();
    return difference == 0;
}

} // namespace tovira
