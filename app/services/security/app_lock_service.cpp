#include "services/security/app_lock_service.h"

#include "services/local_db/platform/secure_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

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
}

QCoro::Task<bool> AppLockService::verifyPin(QString userId, QString pin) const
{
    const auto record = co_await _store->read(keyFor(userId));
    co_return record &&recordMatches(*record, pin);
}

QCoro::Task<void> AppLockService::removePin(QString userId) const
{
    co_await _store->remove(keyFor(userId));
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
