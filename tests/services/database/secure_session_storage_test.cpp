#include "platform/supabase/standin_accounts.h"
#include "services/database/secure_session_storage.h"
#include "services/database/supabase_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

// The entry the storage writes to. The tests read and seed it by name, so a new key in the storage
// has to be changed here as well.
const QString sessionKey = u"tovira.supabase_session.v1"_s;

TEST(SecureSessionStorage, PersistsOnlyWhileRememberMeIsOn)
{
    InMemorySecureStore store;
    SecureSessionStorage storage(store);
    EXPECT_TRUE(storage.rememberMe()) << "every run starts with the switch on";

    await(storage.persistSession(u"first"_s));
    EXPECT_EQ(store.entries().value(sessionKey), u"first"_s);

    await(storage.setRememberMe(false));
    EXPECT_FALSE(store.entries().contains(sessionKey)) << "turning it off deletes at once";
    await(storage.persistSession(u"second"_s));
    EXPECT_FALSE(store.entries().contains(sessionKey));

    // Turning the switch on brings nothing back by itself; the entry returns with the next
    // persistSession().
    await(storage.setRememberMe(true));
    await(storage.persistSession(u"third"_s));
    await(storage.setRememberMe(true));
    EXPECT_EQ(store.entries().value(sessionKey), u"third"_s) << "turning it on deletes nothing";

    await(storage.removePersistedSession());
    EXPECT_FALSE(await(storage.hasAccessToken()));
    EXPECT_FALSE(await(storage.accessToken()));
}

TEST(SecureSessionStorage, AnEmptyEntryStillCounts)
{
    InMemorySecureStore store;
    // An entry without text is still an entry: its presence decides, not its length.
    store.setEntry(sessionKey, QString());
    SecureSessionStorage storage(store);
    EXPECT_TRUE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), QString());
}

TEST(SecureSessionStorage, StoreFailuresPassUnchanged)
{
    InMemorySecureStore store;
    SecureSessionStorage storage(store);
    // The next store operation fails with this message, and the caller must get the same error
    // type and text, not a wrapped one.
    store.failNext(u"keyring locked"_s);
    try {
        await(storage.persistSession(u"text"_s));
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const SecureStoreError &error) {
        EXPECT_EQ(error.message(), u"keyring locked"_s);
    }
}

class RememberMeAgainstBackend : public ::testing::Test
{
protected:
    // A fresh start of the backend client over the same secure store, as at a restart.
    void restart(const test::StandIn &standIn)
    {
        // The old service goes before the new one is built, so two never work on the store at
        // once.
        service.reset();
        service = std::make_unique<SupabaseService>(store);
        await(service->initialize(standIn.url, standIn.anonKey));
    }

    // Declared before the service, so it is destroyed after it and outlives each restart.
    InMemorySecureStore store;
    std::unique_ptr<SupabaseService> service;
};

TEST_F(RememberMeAgainstBackend, RememberedSessionIsResumedAtTheNextStart)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    restart(*standIn);
    const test::TestAccount account
        = test::signUpOn(service->client(), u"Ayesha Khan"_s, u"Kept Clinic"_s);
    // Removes the session the sign-up left, so that the entry found further down must come from
    // the sign-in.
    await(service->client().auth().signOut());
    ASSERT_FALSE(store.entries().contains(sessionKey));

    await(service->setRememberMe(true));
    await(service->client().auth().signInWithPassword(account.email, account.password));
    ASSERT_TRUE(store.entries().contains(sessionKey));

    restart(*standIn);
    int requests = 0;
    // Counts from the end of the restart: the user is read from the resumed session, without
    // asking the server.
    QObject::connect(&service->client(), &SupabaseClient::requestStarted,
        [&](const HttpRequest &) { ++requests; });
    ASSERT_TRUE(service->client().auth().currentUser());
    EXPECT_EQ(service->client().auth().currentUser()->id, account.userId);
    EXPECT_EQ(requests, 0);
}

TEST_F(RememberMeAgainstBackend, ForgottenSessionLeavesNothingAndDeletesAnOldOne)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    restart(*standIn);
    const test::TestAccount account
        = test::signUpOn(service->client(), u"Bilal Ahmed"_s, u"Gone Clinic"_s);
    ASSERT_TRUE(store.entries().contains(sessionKey)) << "a sign-up is always remembered";

    // Even a sign-in that fails deletes the session kept from before.
    await(service->setRememberMe(false));
    EXPECT_THROW(
        await(service->client().auth().signInWithPassword(account.email, u"wrong-password"_s)),
        BackendFailure);
    EXPECT_FALSE(store.entries().contains(sessionKey));

    // A sign-in that succeeds with the switch off works for this run but writes no entry.
    await(service->client().auth().signInWithPassword(account.email, account.password));
    EXPECT_FALSE(store.entries().contains(sessionKey));

    // The new service starts with the switch on again, yet finds no entry to resume from.
    restart(*standIn);
    EXPECT_FALSE(service->client().auth().currentSession());
}

} // namespace
} // namespace tovira
