#pragma once

#include "platform/providers/action_notifier.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// Whether the profile is an active admin.
[[nodiscard]] bool isActiveAdmin(const std::optional<UserProfile> &profile);

/// A state holder over one repository whose operations are for an active admin only and have
/// what they changed read again from the container.
template<class Repository>
class AdminActionNotifier : public RepositoryActionNotifier<Repository>
{
public:
    AdminActionNotifier(std::shared_ptr<Repository> repository, SignedInProfile profile,
        ProviderContainer *container, QObject *parent = nullptr)
        : RepositoryActionNotifier<Repository>(std::move(repository), std::move(profile), parent)
        , _container(container)
    {
    }

protected:
    /// Busy with no error; unless the signed-in user is an active admin, fails with `refusal`;
    /// else runs `operation` and, when it succeeded, has `changed` read again. Then idle with
    /// the failure's text; true on success.
    template<class P>
    QCoro::Task<bool> runAsAdmin(
        QString refusal, const P &changed, std::function<QCoro::Task<void>()> operation)
    {
        QPointer<AdminActionNotifier> self(this);
        this->setState({ .isLoading = true, .errorMessage = std::nullopt });
        std::optional<QString> error;
        try {
            // The backend refuses it too; asking first spares a request and gives a clear reason.
            if (!isActiveAdmin(this->_profile ? this->_profile() : std::nullopt))
                throw AppException(refusal);
            co_await operation();
            if (self && self->_container)
                self->_container->invalidate(changed);
        } catch (...) {
            error = failureText(std::current_exception());
        }
        if (self)
            self->setState({ .isLoading = false, .errorMessage = error });
        co_return !error;
    }

    QPointer<ProviderContainer> _container;
};

} // namespace tovira
