#pragma once

#include <QString>

#include <stdexcept>

namespace tovira {

/// The local database is in a state that forbids the operation (a conversion needing
/// attention, a library without encryption, a closed database object).
class DatabaseStateError : public std::runtime_error
{
public:
    explicit DatabaseStateError(const QString &message)
        : std::runtime_error(message.toStdString())
        , _message(message)
    {
    }
    [[nodiscard]] QString message() const { return _message; }

private:
    QString _message;
};

/// A local database file is there but cannot be unlocked: its key is missing from the secure
/// store or does not open it, or the store could not be used; or it opens but holds another
/// clinic's data, which is not shown to this user. Nothing was written to the store
/// and no file was touched, so putting the right key back opens the file as it was.
class DatabaseLockedError : public DatabaseStateError
{
public:
    enum class Cause { KeyMissing, KeyMismatch, StoreUnavailable, OtherClinic };

    static inline const QString keyMessage = QStringLiteral(
        "This clinic's local data is locked: its key in the system's secure store is missing or does "
        "not match. Signing in will not work until that key is back in the secure store.");
    static inline const QString storeMessage = QStringLiteral(
        "This clinic's local data cannot be opened: the system's secure store could not be read. "
        "Signing in will not work until the secure store is available again.");

    static inline const QString otherClinicMessage = QStringLiteral(
        "The local data on this computer belongs to another clinic, whose user did not finish signing "
        "out, so it is not opened for you. Sign in as that clinic's user and sign out, or move the "
        "data aside to start fresh.");

    explicit DatabaseLockedError(Cause cause)
        : DatabaseStateError(cause == Cause::StoreUnavailable ? storeMessage
                : cause == Cause::OtherClinic                 ? otherClinicMessage
                                                              : keyMessage)
        , _cause(cause)
    {
    }
    [[nodiscard]] Cause cause() const { return _cause; }

private:
    Cause _cause;
};

} // namespace tovira
