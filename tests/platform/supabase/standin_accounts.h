#pragma once

#include "core/utils/json_writer.h"
#include "platform/supabase/await_task.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_client.h"
#include "support/standin.h"

#include <QCborMap>
#include <QHash>
#include <QUuid>

#include <gtest/gtest.h>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// A session store in memory that counts what the client asks of it.
class MemorySessionStore final : public SessionStore
{
public:
    QCoro::Task<bool> hasAccessToken() override { co_return text.has_value(); }
    QCoro::Task<std::optional<QString>> accessToken() override { co_return std::optional<QString>(text); }
    QCoro::Task<void> persistSession(QString sessionText) override
    {
        ++persisted;
        text = std::move(sessionText);
        co_return;
    }
    QCoro::Task<void> removePersistedSession() override
    {
        text.reset();
        co_return;
    }

    // Empty means no session is stored. Tests also write here directly to plant a session before a
    // client starts.
    std::optional<QString> text;
    // Counts writes only. A removal leaves it unchanged, so a test resets it by hand before the
    // part it measures.
    int persisted = 0;
};

inline SupabaseClientOptions standInOptions(const StandIn &standIn, SessionStore *store = nullptr)
{
    SupabaseClientOptions options;
    options.url = QUrl(standIn.url);
    options.anonKey = standIn.anonKey;
    options.sessionStore = store;
    return options;
}

inline QString freshEmail()
{
    return u"client-"_s + QUuid::createUuid().toString(QUuid::Id128).left(16) + u"@test.tovira"_s;
}

/// A new account, signed in on the client, with its profile's clinic.
struct TestAccount
{
    QString email;
    QString password;
    QString userId;
    QString clinicId;
};

/// Signs up on the client: a new clinic when `clinicName` is given, else joins by invite code.
inline TestAccount signUpOn(SupabaseClient &client, const QString &fullName, const QString &clinicName,
    const QString &inviteCode = {})
{
    TestAccount account { freshEmail(), u"secret-pass-1"_s, {}, {} };
    JsonObjectBuilder metadata;
    metadata.add(u"full_name"_s, fullName);
    if (!clinicName.isEmpty())
        metadata.add(u"signup_mode"_s, u"create_clinic"_s).add(u"clinic_name"_s, clinicName);
    else
        metadata.add(u"signup_mode"_s, u"join_clinic"_s).add(u"invite_code"_s, inviteCode);
    const AuthResponse answer
        = await(client.auth().signUp(account.email, account.password, metadata.toJson()));
    // ASSERT_TRUE needs a function that returns void, so a failed sign-up is recorded here and the
    // helper goes on with an empty user id.
    EXPECT_TRUE(answer.session) << "the stand-in confirms sign-ups at once";
    account.userId = answer.user ? answer.user->id : QString();
    const QCborValue profile
        = await(client.from(u"profiles"_s).select().eq(u"id"_s, account.userId).single().get());
    account.clinicId = profile.toMap().value(u"clinic_id"_s).toString();
    return account;
}

} // namespace tovira::test

// Expands to a declaration and an if, not to a block, so that `var` stays visible to the rest of
// the test. GTEST_SKIP returns from the function it stands in, so the macro belongs in the test
// body itself, with the caller adding the semicolon.
#define TOVIRA_REQUIRE_STANDIN(var)                                                                          \
    const auto var = ::tovira::test::standIn();                                                              \
    if (!var)                                                                                                \
    GTEST_SKIP() << "no backend stand-in runs (start the tests through ctest)"
