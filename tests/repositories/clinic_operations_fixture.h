#pragma once

#include "data_access_fixture.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/provider_container.h"
#include "services/local_db/app_database_provider.h"

#include <QTest>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// The provider's value once it has left its loading state (or still loading after the time-out),
/// watched meanwhile so that it is not released.
template<class P>
auto settledValue(ProviderContainer &container, const P &provider, int timeoutMs = 10000)
{
    ProviderSubscription keep = container.listen(provider, [](const auto &) {});
    // The callers look at the state themselves, the time-out included.
    static_cast<void>(QTest::qWaitFor([&] { return !container.read(provider).isLoading(); }, timeoutMs));
    return container.read(provider);
}

/// A local database behind a provider container signed in to clinic "c1" (or signed out).
class ClinicOperationsTest : public DataAccessTest
{
protected:
    void SetUp() override
    {
        DataAccessTest::SetUp();
        container.overrideWithValue(clockProvider, static_cast<const Clock *>(&clock));
        container.overrideWithValue(appDatabaseProvider, database);
        container.overrideFactory(currentClinicIdProvider, [this](Ref &) -> std::optional<QString> {
            return signedIn ? std::optional<QString>(u"c1"_s) : std::nullopt;
        });
        container.overrideWithValue(
            signedInProfileProvider, SignedInProfile([this]() -> std::optional<UserProfile> {
                if (!signedIn)
                    return std::nullopt;
                return UserProfile(
                    { .id = u"u1"_s, .fullName = u"Ayesha"_s, .role = UserRole::admin, .clinicId = u"c1"_s });
            }));
    }

    /// Waits until a live value has left its loading state.
    template<class P>
    auto settled(const P &provider)
    {
        return settledValue(container, provider);
    }

    void markPushed(const QString &table, const QString &id)
    {
        execute(QStringLiteral("UPDATE %1 SET local_op = 'none' WHERE id = '%2'").arg(table, id));
    }

    bool signedIn = true;
    ProviderContainer container;
};

} // namespace tovira::test
