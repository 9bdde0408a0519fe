#include "features/update/providers/update_providers.h"
#include "platform/supabase/standin_accounts.h"
#include "services/database/backend_client_provider.h"
#include "support/standin_control.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

// Publishes (or with no version, withdraws) the stand-in's "windows" version row.
void publishWindowsVersion(const test::StandIn &standIn, const QString &version)
{
    QJsonObject body { { u"platform"_s, u"windows"_s } };
    if (!version.isEmpty()) {
        // Without a version the body holds the platform alone, which is enough to name the row to
        // delete. Version 1.3.0 gives a download ending in tovira-1.3.0.exe.
        body.insert(u"latest_version"_s, version);
        body.insert(u"download_url"_s, QString(u"https://example.com/tovira-"_s + version + u".exe"_s));
    }
    const test::ControlAnswer answer
        = test::standInControl(standIn, version.isEmpty() ? "DELETE" : "POST", u"app-versions"_s, body);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_EQ(answer.status, 204) << answer.body.data();
}

/// One run's update check against a client, with the installed version the test names.
struct UpdateCheck
{
    UpdateCheck(SupabaseClient &client, std::function<QString()> installed)
    {
        container.overrideWithValue(backendClientProvider, &client);
        // The reader captures this to count its calls, so the object must not be copied or moved
        // once built.
        container.overrideWithValue<InstalledVersionReader>(
            installedVersionReaderProvider, [this, installed] {
                ++versionReads;
                return installed();
            });
    }

    std::optional<AppVersionInfo> offer() { return await(container.future(updateCheckProvider)); }

    ProviderContainer container;
    int versionReads = 0;
};

TEST(UpdateCheck, OffersOnlyAVersionNewerThanTheInstalledOne)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    struct Case
    {
        QString published;
        QString installed;
        bool offered;
    };
    const Case cases[] = {
        { u"1.3.0"_s, u"1.2.8+11"_s, true },
        { u"1.2.8+12"_s, u"1.2.8+11"_s, false }, // the build part is ignored
        { u"1.10.0"_s, u"1.9.9"_s, true }, // numbers, not text
        { u"2"_s, u"1.9.9"_s, true },
        { u"1.2.7"_s, u"1.2.8"_s, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.published.toStdString() + " over " + c.installed.toStdString());
        publishWindowsVersion(*standIn, c.published);
        // A new container for each case makes the check run again; a shared one could answer with
        // the result of the case before.
        UpdateCheck check(client, [&] { return c.installed; });
        const std::optional<AppVersionInfo> offer = check.offer();
        ASSERT_EQ(offer.has_value(), c.offered);
        if (offer) {
            EXPECT_EQ(offer->latestVersion(), c.published);
            EXPECT_EQ(offer->downloadUrl(), u"https://example.com/tovira-"_s + c.published + u".exe"_s);
        }
    }
    publishWindowsVersion(*standIn, {});
}

TEST(UpdateCheck, NothingPublishedOrOfflineOffersNothingAndAnUnreadableVersionFails)
{
    TOVIRA_REQUIRE_STANDIN(standIn);
    SupabaseClient client(test::standInOptions(*standIn));
    publishWindowsVersion(*standIn, {});
    {
        UpdateCheck check(client, [] { return u"1.2.8"_s; });
        EXPECT_FALSE(check.offer());
        EXPECT_EQ(check.versionReads, 0) << "nothing published: the installed version is not needed";
    }

    publishWindowsVersion(*standIn, u"9.0.0"_s);
    SupabaseClientOptions offline = test::standInOptions(*standIn);
    // Only the address differs from the working client, and 9.0.0 is published, so a missing offer
    // here comes from the failed connection and not from a missing row.
    offline.url = QUrl(u"http://127.0.0.1:%1"_s.arg(test::closedLocalPort()));
    SupabaseClient offlineClient(offline);
    {
        UpdateCheck check(offlineClient, [] { return u"1.2.8"_s; });
        EXPECT_FALSE(check.offer()) << "offline at start: no offer for the run";
    }
    {
        // The working client finds 9.0.0, so the check goes on to read the installed version. The
        // exception must reach the caller and also stay as the provider's error, unlike being
        // offline, which counts as no offer.
        UpdateCheck check(client, []() -> QString { throw std::runtime_error("no version resource"); });
        EXPECT_THROW(check.offer(), std::runtime_error);
        EXPECT_TRUE(check.container.read(updateCheckProvider).hasError());
    }
    publishWindowsVersion(*standIn, {});
}

} // namespace
} // namespace tovira
