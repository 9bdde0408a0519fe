#pragma once

#include "core/auth/user_role.h"
#include "features/auth/providers/auth_state.h"

#include <QString>

#include <optional>

namespace tovira {

/// Who is signed in and in which role: the part of the session state that decides which
/// pages a user may see. A saved profile, a dark-mode choice, a busy flag or an error text
/// leave it unchanged.
struct SessionIdentity
{
    QString userId;
    UserRole role = UserRole::receptionist;

    /// The identity of a session state; none when signed out.
    [[nodiscard]] static std::optional<SessionIdentity> of(const AuthState &state)
    {
        if (!state.profile)
            return std::nullopt;
        return SessionIdentity { state.profile->fields().id, state.profile->fields().role };
    }

    friend bool operator==(const SessionIdentity &, const SessionIdentity &) = default;
};

} // namespace tovira
