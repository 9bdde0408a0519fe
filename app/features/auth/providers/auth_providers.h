#pragma once

#include "features/auth/providers/auth_notifier.h"
#include "features/auth/providers/session_identity.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/auth_repository.h"

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// The application's colour scheme as the session decides it.
enum class ThemeMode { light, dark };

/// Starts the sweep of cached lab files whose reports no longer need them, without waiting.
using LabFileSweep = std::function<void(ProviderContainer &)>;

/// Whether the machine is online, asked once (session restore).
extern const Provider<AuthRepository::OnlineCheck> onlineCheckProvider;
/// Run after a restored profile, a sign-in and a sign-up: the lab reports' file sweep.
extern const Provider<LabFileSweep> labFileSweepProvider;

/// The session repository over the watched database (rebuilt after sign-out).
extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;
/// The session state holder; created on first watch, which starts the restore.
extern const Provider<std::shared_ptr<AuthNotifier>> authProvider;
/// Who is signed in and in which role; it changes only at sign-in, restore, sign-out and a
/// change of role, so what follows it is not disturbed by other changes of the session state.
extern const Provider<std::optional<SessionIdentity>> sessionIdentityProvider;
/// The signed-in profile's clinic id, or none when signed out.
extern const Provider<std::optional<QString>> currentClinicIdProvider;
/// Dark when the signed-in profile chose dark mode; light otherwise, also when signed out.
extern const Provider<ThemeMode> themeModeProvider;

/// The signed-in profile as the data-access state holders read it (from `authProvider`);
/// tests replace it.
extern const Provider<SignedInProfile> signedInProfileProvider;

} // namespace tovira
