#pragma once

#include "platform/providers/action_notifier.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// Whether the profile is an active admin.
[[nodiscard]] bool isActiveAdmin(const std::optional<UserProfile> &profile);

/// After a change whose answer never came: reads `changed` again until the backend answers it,
/// so that the screen ends showing what is stored, whichever way the change went.
template<class P>
QCoro::Task<void> readAgainOnceAnswered(QPointer<ProviderContainer> container, const P *changed)
{
    for (;;) {
        co_await QCoro::sleepFor(std::chrono::seconds(2));
        if (!container)
            co_return;
        container->invalidate(*changed);
        auto watching = container->listen(*changed, [](const auto &) {});
        bool read = false;
        try {
            co_await container->future(*changed);
            read = true;
        } catch (...) {
        }
        if (read || !container)
            co_return;
    }
}

/// A state holder over one repository whose operations are for an active admin only and have
/// what they changed read again from the container (also when their answer never came).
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
        bool unanswered = false;
        try {
            // The backend refuses it too; asking first spares a request and gives a clear reason.
            if (!isActiveAdmin(this->_profile ? this->_profile() : std::nullopt))
                throw AppException(refusal);
            co_await operation();
            if (self && self->_container)
                self->_container->invalidate(changed);
        } catch (...) {
            error = failureText(std::current_exception());
            unanswered = AppException::fromSupabase(std::current_exception()).answerMissing();
        }
        // The backend may have stored it: not called failed, and read again once it answers.
        if (unanswered && self) {
            error = AppException::changeUnansweredMessage();
            auto reading = readAgainOnceAnswered(self->_container, &changed);
            Q_UNUSED(reading)
        }
        if (self)
            self->setState({ .isLoading = false, .errorMessage = error });
        co_return !error;
    }

    QPointer<ProviderContainer> _container;
};

} // namespace tovira
