#pragma once

#include "repositories/data_access_fixture.h"
#include "support/screen_fixture.h"

#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/app_database_provider.h"
#include "platform/providers/backend_client_provider.h"
#include "routes/app_router.h"

#include <QTemporaryDir>

#include <optional>

namespace tovira::test {

/// A page over a real encrypted database in a temporary documents folder, a signed-in user,
/// no backend and a real router once a test routes; the clock stands on the 20th at noon.
class LocalScreenTest : public ::testing::Test, protected ScreenProbe
{
protected:
    explicit LocalScreenTest(UserProfile user)
        : user(std::move(user))
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Clock::setForTesting([] { return at(20, 12); });
        container.overrideWithValue(secureStoreProvider, std::shared_ptr<SecureStore>(store));
        container.overrideWithValue(documentsFolderProvider,
            std::shared_ptr<DocumentsFolder>(std::make_shared<FixedDocumentsFolder>(dir.path())));
        container.overrideWithValue(backendClientProvider, static_cast<SupabaseClient *>(nullptr));
        signIn(user);
        startScreens();
        AppServices::instance()->setContainer(&container);
    }
    void TearDown() override
    {
        stopScreens();
        router.reset();
        if (container.exists(appDatabaseProvider))
            run(container.read(appDatabaseProvider)->close());
        Clock::reset();
    }
    void signIn(std::optional<UserProfile> profile)
    {
        container.overrideWithValue(
            currentClinicIdProvider, profile ? std::optional<QString>(profile->clinicId()) : std::nullopt);
        container.overrideWithValue(signedInProfileProvider, SignedInProfile([profile] { return profile; }));
    }
    /// A patient of the signed-in user's clinic, registered by that user.
    Patient storedPatient(const QString &id, const QString &mobile, const QString &name, int day = 1)
    {
        return run(
            container.read(patientRepositoryProvider)
                ->registerPatient(patient(id, mobile, std::nullopt, name, day), user.clinicId(), user.id()));
    }

    UserProfile user;
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    ProviderContainer container;
    std::optional<AppRouter> router;
};

} // namespace tovira::test
