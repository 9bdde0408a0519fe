#pragma once

#include "core/theme/quick_fixture.h"
#include "support/standin_session.h"

#include <gtest/gtest.h>

#include <optional>

namespace tovira::test {

/// A sign-in or sign-up page loaded over the real session holder, signed out, with the
/// backend stand-in behind it; helpers type into its fields and read what it shows.
class AuthScreenTest : public ::testing::Test
{
protected:
    /// The page's QML element and the window's size.
    struct Page
    {
        QString qml;
        int width = 1280;
        int height = 720;
    };

    explicit AuthScreenTest(Page page)
        : _page(std::move(page))
    {
    }

    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        session.bind(*container);
        if (holdsRequests)
            StandinSession::shortDeadline(*container, std::chrono::seconds(8));
        fixture.emplace();
        loadScreen(_page.qml, _page.width, _page.height);
    }
    void TearDown() override
    {
        if (auth)
            waitIdle();
        fixture.reset();
        auth.reset();
        container.reset();
        session.stop();
    }
    void loadScreen(const QString &qml, int width, int height)
    {
        auth = StandinSession::settled(*container);
        AppServices::instance()->setContainer(container.get());
        AppServices::instance()->setAuth(auth.get());
        session.requests.clear();
        ASSERT_NE(fixture->load(qml, width, height), nullptr);
    }
    /// Waits until the operation the page started has ended.
    void waitIdle() const
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !auth->busy(); }, 30000))
            << "the session holder stayed busy";
    }
    void type(const char *field, const QString &text)
    {
        QObject *input = fixture->find<QObject>(field);
        ASSERT_NE(input, nullptr) << field;
        input->setProperty("text", text);
    }
    /// The text of a shown item; empty when it is hidden.
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *item = fixture->find<QQuickItem>(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    [[nodiscard]] bool visible(const char *name) const
    {
        return fixture->find<QQuickItem>(name)->isVisible();
    }
    [[nodiscard]] bool enabled(const char *name) const
    {
        return fixture->find<QQuickItem>(name)->isEnabled();
    }

    /// For the tests of a busy page: every backend call gives up soon, so a request that the
    /// stand-in holds ends within the test.
    bool holdsRequests = false;
    StandinSession session;
    // The container the page's services are registered in and the holder is read from.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    std::optional<QuickFixture> fixture;
    std::shared_ptr<AuthNotifier> auth;

private:
    Page _page;
};

} // namespace tovira::test
