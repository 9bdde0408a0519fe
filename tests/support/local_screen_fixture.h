#pragma once

#include "support/local_session_fixture.h"
#include "support/screen_fixture.h"

#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "routes/app_router.h"

#include <optional>

namespace tovira::test {

/// A page over a real encrypted database in a temporary documents folder, a signed-in user,
/// no backend and a real router once a test routes; the clock stands on the 20th at noon.
class LocalScreenTest : public LocalSessionTest, protected ScreenProbe
{
protected:
    explicit LocalScreenTest(UserProfile user)
        : user(std::move(user))
    {
    }
    void SetUp() override
    {
        LocalSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        signIn(user);
        startScreens();
        AppServices::instance()->setContainer(&container);
    }
    void TearDown() override
    {
        stopScreens();
        router.reset();
        LocalSessionTest::TearDown();
    }
    /// A patient of the signed-in user's clinic, registered by that user.
    Patient storedPatient(const QString &id, const QString &mobile, const QString &name, int day = 1)
    {
        return run(
            container.read(patientRepositoryProvider)
                ->registerPatient(patient(id, mobile, std::nullopt, name, day), user->clinicId, user->id));
    }

    UserProfile user;
    std::optional<AppRouter> router;
};

} // namespace tovira::test
