#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace tovira {

class Clock;
class SecureStore;

/// A PIN that is not exactly six digits.
class PinFormatError : public std::invalid_argument
{
public:
    PinFormatError();
    [[nodiscard]] QString message() const;
};

/// The wrong PIN tries of one user in a row, and until when the next try must wait.
struct PinAttempts
{
    int failures = 0;
    /// Milliseconds since the epoch; 0 when a try may be made at once.
    qint64 retryAtMs = 0;

    friend bool operator==(const PinAttempts &, const PinAttempts &) = default;
};

/// What one counted try of a PIN gave, and the tries in a row after it.
struct PinTry
{
    /// waiting: refused unchecked, since a wait runs.
    enum class Result { correct, wrong, waiting };
    Result result = Result::wrong;
    PinAttempts attempts;
};

/// Keeps one salted PBKDF2 record of each user's 6-digit PIN in the secure store and checks
/// entered PINs against it. Holds no state; secure-store failures pass to the caller.
class AppLockService
{
public:
    static inline const QString keyPrefix = QStringLiteral("tovira.app_lock_pin.");
    static inline const QString pinFormatMessage = QStringLiteral("PIN must contain exactly 6 digits.");
    /// Beside each PIN record: the wrong tries in a row and the end of the wait they earned.
    static inline const QString attemptsKeyPrefix = QStringLiteral("tovira.app_lock_attempts.");
    /// Wrong tries in a row before a wait; the first wait, doubled at each further wrong try
    /// up to the longest, so that a script cannot try the million PINs in any useful time.
    static constexpr int freeTries = 5;
    static constexpr std::chrono::seconds firstWait { 30 };
    static constexpr std::chrono::seconds longestWait { 3600 };

    /// The waits earned by wrong tries run on `clock`.
    AppLockService(std::shared_ptr<SecureStore> store, const Clock &clock);

    [[nodiscard]] const Clock &clock() const { return *_clock; }

    /// True when the user's record exists and is not empty.
    [[nodiscard]] QCoro::Task<bool> hasPin(QString userId) const;
    /// Stores a fresh record (new salt), replacing any earlier one; throws PinFormatError.
    QCoro::Task<void> setPin(QString userId, QString pin) const;
    /// True when the PIN matches the stored record; a missing or damaged record never matches.
    [[nodiscard]] QCoro::Task<bool> verifyPin(QString userId, QString pin) const;
    /// Removes the user's record and their count of wrong tries.
    QCoro::Task<void> removePin(QString userId) const;

    /// The user's wrong tries in a row; a wait longer than the count allows (the clock was
    /// set back) is cut to that length.
    [[nodiscard]] QCoro::Task<PinAttempts> attempts(QString userId) const;
    /// A try of the PIN that counts: refused while a wait runs; otherwise the try is counted
    /// (and its wait stored) before the check, so that ending the program mid-check saves no
    /// try, and a right PIN clears the count.
    [[nodiscard]] QCoro::Task<PinTry> tryPin(QString userId, QString pin) const;
    /// The wait earned by this many wrong tries in a row.
    [[nodiscard]] static std::chrono::seconds waitAfter(int failures);

    [[nodiscard]] static bool isValidPin(const QString &pin);
    [[nodiscard]] static QString keyFor(const QString &userId) { return keyPrefix + userId; }
    [[nodiscard]] static QString attemptsKeyFor(const QString &userId) { return attemptsKeyPrefix + userId; }
    /// The record text: "pbkdf2-sha256$<iterations>$<salt>$<hex PBKDF2-HMAC-SHA256 of the
    /// PIN, 32 bytes>", with as many iterations as take about targetCheckTime here.
    [[nodiscard]] static QString makeRecord(const QString &salt, const QString &pin);
    /// The record of earlier versions, salt, colon, hex SHA-256 of "salt:pin": quick to try
    /// all million PINs against, so it is replaced by makeRecord's at its next right PIN.
    [[nodiscard]] static QString legacyRecord(const QString &salt, const QString &pin);
    [[nodiscard]] static bool isLegacyRecord(const QString &record);
    [[nodiscard]] static QString newSalt();
    /// Whether the record (of either form) matches the PIN, comparing in constant time.
    [[nodiscard]] static bool recordMatches(const QString &record, const QString &pin);
    /// The iterations a new record gets: measured once a run for targetCheckTime.
    [[nodiscard]] static int iterations();
    static constexpr std::chrono::milliseconds targetCheckTime { 100 };

private:
    [[nodiscard]] static QString derive(const QString &salt, const QString &pin, int iterations);
    QCoro::Task<void> storeAttempts(const QString &userId, const PinAttempts &attempts) const;

    std::shared_ptr<SecureStore> _store;
    const Clock *_clock;
};

} // namespace tovira
