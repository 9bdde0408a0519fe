#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

namespace tovira {

class SecureStore;

/// A PIN that is not exactly six digits.
class PinFormatError : public std::invalid_argument
{
public:
    PinFormatError();
    [[nodiscard]] QString message() const;
};

/// Keeps one salted SHA-256 record of each user's 6-digit PIN in the secure store and checks
/// entered PINs against it. Holds no state; secure-store failures pass to the caller.
class AppLockService
{
public:
    static inline const QString keyPrefix = QStringLiteral("tovira.app_lock_pin.");
    static inline const QString pinFormatMessage = QStringLiteral("PIN must contain exactly 6 digits.");

    explicit AppLockService(std::shared_ptr<SecureStore> store);

    /// True when the user's record exists and is not empty.
    [[nodiscard]] QCoro::Task<bool> hasPin(QString userId) const;
    /// Stores a fresh record (new salt), replacing any earlier one; throws PinFormatError.
    QCoro::Task<void> setPin(QString userId, QString pin) const;
    /// True when the PIN matches the stored record; a missing or damaged record never matches.
    [[nodiscard]] QCoro::Task<bool> verifyPin(QString userId, QString pin) const;
    QCoro::Task<void> removePin(QString userId) const;

    [[nodiscard]] static bool isValidPin(const QString &pin);
    [[nodiscard]] static QString keyFor(const QString &userId) { return keyPrefix + userId; }
    /// The record text: salt, colon, lower-case hex SHA-256 of "salt:pin".
    [[nodiscard]] static QString makeRecord(const QString &salt, const QString &pin);
    [[nodiscard]] static QString newSalt();
    /// Whether the record matches the PIN, comparing the hashes in constant time.
    [[nodiscard]] static bool recordMatches(const QString &record, const QString &pin);

private:
    [[nodiscard]] static QString hashOf(const QString &salt, const QString &pin);

    std::shared_ptr<SecureStore> _store;
};

} // namespace tovira
