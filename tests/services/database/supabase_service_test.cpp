#include "platform/supabase/standin_accounts.h"
#include "services/database/secure_session_storage.h"
#include "services/database/supabase_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

TEST(SupabaseService, ConfigurationCheckTakesTheFirstFailedRule)
{
    const QString missingUrl = u"Missing Supabase URL."_s;
    const QString missingKey = u"Missing Supabase anon key."_s;
    struct Case
    {
        QString url;
        QString key;
        std::optional<QString> messageStart; // none: accepted
    };
    // Rows with two faults fix the order of the rules: missing address, then invalid address, then
    // missing key. So example.com with no key is reported as an invalid URL. Blanks around a value
    // are ignored, and a value of blanks alone counts as missing.
    const std::vector<Case> cases {
        { u"https://abc.supabase.co"_s, u"key"_s, std::nullopt },
        { u"  https://abc.supabase.co \n"_s, u" key "_s, std::nullopt },
        { u"HTTPS://ABC.SUPABASE.CO"_s, u"key"_s, std::nullopt },
        { u""_s, u""_s, missingUrl },
        { u"   "_s, u"key"_s, missingUrl },
        { u"https://example.com"_s, u""_s,
            u"Invalid Supabase URL: https://example.com. Use your project URL from Supabase Settings > API."_s },
        { u" abc.supabase.co "_s, u"key"_s,
            u"Invalid Supabase URL: abc.supabase.co. Use your project URL from Supabase Settings > API."_s },
        { u"https://abc.supabase.co"_s, u"   "_s, missingKey },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString() + " / " + c.key.toStdString());
        try {
            SupabaseService::validateConfig(c.url, c.key);
            EXPECT_FALSE(c.messageStart) << "accepted";
        } catch (const SupabaseConfigError &error) {
            ASSERT_TRUE(c.messageStart) << error.message().toStdString();
            // Only the start is compared, as the message may go on with advice.
            EXPECT_TRUE(error.message().startsWith(*c.messageStart)) << error.message().toStdString();
            // A message about a missing value must also name the setting to fill in.
            if (c.messageStart->startsWith(u"Missing"_s)) {
                EXPECT_TRUE(error.message().contains(
                    c.messageStart == missingUrl ? u"SUPABASE_URL"_s : u"SUPABASE_ANON_KEY"_s));
            }
        }
    }
}

class SupabaseServiceStart : public ::testing::Test
{
protected:
    // Must stay above `service`, which is built from it.
    InMemorySecureStore store;
    SupabaseService service { store };
};

TEST_F(SupabaseServiceStart, RefusedConfigurationCreatesNothing)
{
    EXPECT_THROW(
        test::await(service.initialize(u"https://example.com"_s, u"key"_s)), SupabaseConfigError);
    // The address is refused before a client exists or anything is written to the store.
    EXPECT_FALSE(service.isInitialized());
    EXPECT_TRUE(store.entries().isEmpty());
}

TEST_F(SupabaseServiceStart, UsesTheTrimmedAddressAndKey)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    // The blanks and the tab must be gone from the key, and the slash after the address must not
    // spoil the request sent below.
    test::await(
        service.initialize(u"  "_s + standIn->url + u"/ "_s, u" "_s + standIn->anonKey + u"\t"_s));
    SupabaseClient &client = service.client();
    EXPECT_EQ(client.options().anonKey, standIn->anonKey);
    EXPECT_EQ(client.options().flow, AuthFlow::Pkce);
    EXPECT_TRUE(client.options().autoRefreshToken);
    // The same object, not merely an equal one: the switch set on the service then governs what
    // the client stores.
    EXPECT_EQ(client.options().sessionStore, &service.sessionStorage());
    // An anonymous read works only when the key went out as sent by the deployment.
    EXPECT_TRUE(test::await(client.from(u"app_versions"_s).select().limit(1).get()).isArray());
}

TEST_F(SupabaseServiceStart, RememberMeOffDeletesTheStoredSession)
{
    // Seeds the entry directly and never calls initialize(), so the switch has to work before
    // there is a client.
    store.setEntry(u"tovira.supabase_session.v1"_s, u"{}"_s);
    test::await(service.setRememberMe(true));
    EXPECT_TRUE(store.entries().contains(u"tovira.supabase_session.v1"_s));
    test::await(service.setRememberMe(false));
    EXPECT_FALSE(store.entries().contains(u"tovira.supabase_session.v1"_s));
}

} // namespace
} // namespace tovira
