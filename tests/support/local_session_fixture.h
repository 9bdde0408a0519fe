#pragma once

#include "repositories/data_access_fixture.h"

#include "features/auth/providers/auth_providers.h"
#include "platform/providers/clock_provider.h"
#include "platform/providers/provider_container.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

#include <QTemporaryDir>

#include <optional>

namespace tovira::test {

/// A container whose database is a real encrypted file in a temporary documents folder, with
/// no backend and the session replaced by a fixed profile (signed out until signIn); the clock
/// stands on the 20th at noon.
class LocalSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        container.overrideWithValue(clockProvider, static_cast<const Clock *>(&clock));
        container.overrideWithValue(secureStoreProvider, std::shared_ptr<SecureStore>(store));
        container.overrideWithValue(documentsFolderProvider,
            std::shared_ptr<DocumentsFolder>(std::make_shared<FixedDocumentsFolder>(dir.path())));
        // No backend: nothing here asks for a signed file address.
        container.overrideWithValue(backendClientProvider, static_cast<SupabaseClient *>(nullptr));
        signIn(std::nullopt);
    }
    void TearDown() override
    {
        if (container.exists(appDatabaseProvider))
            run(container.read(appDatabaseProvider)->close());
    }
    void signIn(std::optional<UserProfile> profile)
    {
        container.overrideWithValue(currentClinicIdProvider,
            profile ? std::optional<QString>(profile->fields().clinicId) : std::nullopt);
        container.overrideWithValue(signedInProfileProvider, SignedInProfile([profile] { return profile; }));
    }

    FakeClock clock { at(20, 12) };
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    ProviderContainer container;
};

} // namespace tovira::test
