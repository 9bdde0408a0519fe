/*
 * Provides a function that reads the signed-in profile at the time of the call, and words the
 * refusal for a user who is not logged in.
 */
#include "features/patients/providers/action_notifier.h"

#include "features/auth/providers/auth_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const Provider<SignedInProfile> signedInProfileProvider { "signedInProfile",
    [](Ref &ref) -> SignedInProfile {
        QPointer<ProviderContainer> container = ref.container();
        // The function may outlive the container; the guarded pointer then reads null, and the
        // answer is no profile.
        return [container]() -> std::optional<UserProfile> {
            if (!container)
                return std::nullopt;
            return container->read(authProvider)->state().profile;
        };
    } };

QString loginRequiredMessage(const QString &verb)
{
    return u"You must be logged in to "_s + verb + u'.';
}

} // namespace tovira
