#pragma once

#include "models/user_profile.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace tovira {

/// The session as every screen sees it: the signed-in profile (none: signed out), whether a
/// session operation is running, and the text of the last failure.
class AuthState
{
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(QString errorMessage READ errorText)
    Q_PROPERTY(bool signedIn READ signedIn)

public:
    std::optional<UserProfile> profile;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    /// The last failure was a local database whose key is missing or does not open it: the
    /// sign-in page then offers to move that file aside.
    bool dataLocked = false;

    [[nodiscard]] bool signedIn() const { return profile.has_value(); }
    [[nodiscard]] QString errorText() const { return errorMessage.value_or(QString()); }

    /// Values not given are kept; `clearError` drops the error text whatever is given.
    /// A profile cannot be removed here: signing out uses a fresh AuthState.
    [[nodiscard]] AuthState copyWith(std::optional<UserProfile> newProfile = std::nullopt,
        std::optional<bool> newIsLoading = std::nullopt,
        std::optional<QString> newErrorMessage = std::nullopt, bool clearError = false) const
    {
        AuthState next = *this;
        if (newProfile)
            next.profile = std::move(newProfile);
        if (newIsLoading)
            next.isLoading = *newIsLoading;
        if (newErrorMessage)
            next.errorMessage = std::move(newErrorMessage);
        if (clearError) {
            next.errorMessage.reset();
            next.dataLocked = false;
        }
        return next;
    }
};

} // namespace tovira

Q_DECLARE_METATYPE(tovira::AuthState)
