#pragma once

#include "data_access_fixture.h"

#include "platform/providers/provider_container.h"
#include "platform/supabase/standin_accounts.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

#include <memory>

namespace tovira::test {

/// A local database behind a provider container whose backend client is signed up on the
/// stand-in as the admin of a clinic of its own; the clock runs. Skipped where no stand-in runs.
class StandinDataTest : public DataAccessTest
{
protected:
    StandinDataTest(QString fullName, QString clinicName)
        : _fullName(std::move(fullName))
        , _clinicName(std::move(clinicName))
    {
    }
    void SetUp() override
    {
        DataAccessTest::SetUp();
        clock.follow([] { return Clock::system().now(); });
        standIn = test::standIn();
        if (!standIn)
            GTEST_SKIP() << "no backend stand-in runs (start the tests through ctest)";
        client = std::make_unique<SupabaseClient>(standInOptions(*standIn));
        account = signUpOn(*client, _fullName, _clinicName);
        container.overrideWithValue(clockProvider, static_cast<const Clock *>(&clock));
        container.overrideWithValue(appDatabaseProvider, database);
        container.overrideWithValue(backendClientProvider, client.get());
    }

    std::optional<StandIn> standIn;
    std::unique_ptr<SupabaseClient> client;
    TestAccount account;
    ProviderContainer container;

private:
    QString _fullName;
    QString _clinicName;
};

} // namespace tovira::test
