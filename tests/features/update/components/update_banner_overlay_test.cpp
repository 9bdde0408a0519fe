/*
 * Checks when the update banner appears, what its buttons do and how it shares the height with the
 * page below it. The tests set the outcome of the update check through a captured provider
 * reference, and the overlay follows it through its container. A fake launcher records the
 * addresses opened. The last test uses the view model alone, with services of its own.
 */
#include "core/theme/quick_fixture.h"
#include "features/update/components/update_banner_view_model.h"
#include "features/update/providers/update_providers.h"
#include "platform/ui/url_launcher.h"
#include "support/test_support.h"

#include <QQuickItem>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using Offer = AsyncValue<std::optional<AppVersionInfo>>;

class UpdateBannerOverlayTest : public ::testing::Test
{
protected:
    UpdateBannerOverlayTest()
    {
        auto launcher = std::make_unique<FakeUrlLauncher>();
        // The plain pointer is taken before ownership moves to the services, and is good only
        // while they keep this launcher.
        urls = launcher.get();
        AppServices::instance()->setContainer(&container);
        AppServices::instance()->setUrlLauncher(std::move(launcher));
        // The update check's value is set by the test through the captured reference.
        container.overrideFactory(updateCheckProvider, [this](Ref &ref) {
            // Empty until the overlay reads the provider, so a test has to call load() before it
            // sets a value.
            check = std::make_unique<Ref>(ref);
            return Offer::loading();
        });
    }

    bool load()
    {
        // The rectangle stands in for the pages; its height shows how much room the banner leaves.
        window = quick.load(u"UpdateBannerOverlay { objectName: \"overlay\"; anchors.fill: parent\n"
                            "  Rectangle { objectName: \"page\" } }"_s,
            800, 600);
        if (!window)
            return false;
        quick.find("overlay")->setProperty("container", QVariant::fromValue<QObject *>(&container));
        quick.settle();
        return true;
    }

    [[nodiscard]] bool bannerShown() const { return quick.findItem("updateBanner")->isVisible(); }
    [[nodiscard]] qreal pageHeight() const { return quick.findItem("page")->height(); }

    test::MessageCollector messages;
    test::QuickFixture quick;
    ProviderContainer container;
    std::unique_ptr<Ref> check;
    FakeUrlLauncher *urls = nullptr;
    QQuickWindow *window = nullptr;
};

TEST_F(UpdateBannerOverlayTest, NoBannerWhileCheckingWhenNothingIsNewerOrTheCheckFailed)
{
    ASSERT_TRUE(load());
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(pageHeight(), 600) << "the page stack takes the full height";

    check->set(Offer::data(std::nullopt));
    quick.settle();
    EXPECT_FALSE(bannerShown());

    // A failed check looks the same as no newer version: no banner, full height and no warning.
    check->set(Offer::failure(std::make_exception_ptr(std::runtime_error("version unknown"))));
    quick.settle();
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(pageHeight(), 600);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST_F(UpdateBannerOverlayTest, ANewerVersionShowsUntilDismissedEvenWhenCheckedAgain)
{
    ASSERT_TRUE(load());
    const AppVersionInfo newer(u"1.3.0+12"_s, u"https://example.com/tovira-1.3.0.exe"_s);
    check->set(Offer::data(newer));
    quick.settle();
    ASSERT_TRUE(bannerShown());
    EXPECT_EQ(quick.findItem("updateBannerText")->property("text").toString(),
        u"A new version (1.3.0+12) is available."_s)
        << "the version text as published, build part included";
    // The banner takes its height from the page instead of lying over it.
    EXPECT_LT(pageHeight(), 600);

    quick.click(quick.findItem("updateBannerDownload"));
    ASSERT_EQ(urls->opened().size(), 1);
    EXPECT_EQ(urls->opened().first(), QUrl(u"https://example.com/tovira-1.3.0.exe"_s));
    EXPECT_TRUE(bannerShown()) << "the banner stays after Download";

    quick.click(quick.findItem("updateBannerDismiss"));
    quick.settle();
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(pageHeight(), 600);

    // A version other than the dismissed one, which shows that the dismissal is not tied to a
    // version.
    check->set(Offer::data(AppVersionInfo(u"1.4.0"_s, u"https://example.com/1.4"_s)));
    quick.settle();
    EXPECT_FALSE(bannerShown()) << "dismissed for the rest of the run";
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST(UpdateBannerViewModel, AnAddressThatDoesNotParseIsNotOpened)
{
    AppServices services(Clock::system());
    auto launcher = std::make_unique<FakeUrlLauncher>();
    FakeUrlLauncher *urls = launcher.get();
    services.setUrlLauncher(std::move(launcher));
    UpdateBannerViewModel model;
    model.setOffer(AppVersionInfo(u"2.0.0"_s, u"not an address at all"_s));
    model.openDownload();
    // The host holds a space and %zz is not a valid escape, whereas the first address was plain
    // words without a scheme. Neither reaches the launcher.
    model.setOffer(AppVersionInfo(u"2.0.0"_s, u"https://exa mple.com/%zz"_s));
    model.openDownload();
    EXPECT_TRUE(urls->opened().isEmpty());
    // A download that could not be opened leaves the banner up, just as a successful one does.
    EXPECT_TRUE(model.shown());
}

} // namespace
} // namespace tovira
