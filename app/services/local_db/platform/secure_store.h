#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tovira {

/// A failure of the operating system's secure store (no keyring, access denied, ...).
class SecureStoreError : public std::runtime_error
{
public:
    explicit SecureStoreError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    {
    }
    [[nodiscard]] QString message() const { return _message; }

private:
    QString _message;
};

/// The secure key-value store: database key, sign-in session, PIN records.
/// Every operation is asynchronous and throws SecureStoreError on failure.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    /// The value stored under the key, or none when there is no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    /// Deleting an entry that does not exist succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

/// An in-memory store for tests; `failNext` makes the next operation throw, `failReadsOf`
/// every read of one entry until it is called with none.
class InMemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        throwIfFailing();
        if (_failingRead && *_failingRead == key)
            throw SecureStoreError(QStringLiteral("The entry cannot be read now."));
        const auto it = _entries.constFind(key);
        co_return it == _entries.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        throwIfFailing();
        _entries.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        throwIfFailing();
        _entries.remove(key);
        co_return;
    }

    [[nodiscard]] const QHash<QString, QString> &entries() const { return _entries; }
    void setEntry(const QString &key, const QString &value) { _entries.insert(key, value); }
    void failNext(const QString &message) { _failure = message; }
    void failReadsOf(std::optional<QString> key) { _failingRead = std::move(key); }

private:
    void throwIfFailing()
    {
        if (_failure) {
            const QString message = *_failure;
            _failure.reset();
            throw SecureStoreError(message);
        }
    }

    QHash<QString, QString> _entries;
    std::optional<QString> _failure;
    std::optional<QString> _failingRead;
};

} // namespace tovira
