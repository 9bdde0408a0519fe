#pragma once

#include "core/theme/quick_fixture.h"
#include "fake_auth.h"

#include <gtest/gtest.h>

namespace tovira::test {

/// A sign-in or sign-up page loaded over a fake session holder, with helpers to type into
/// its fields and read what it shows.
class AuthScreenTest : public ::testing::Test
{
protected:
    void loadScreen(const QString &qml, int width, int height)
    {
        AppServices::instance()->setContainer(&container);
        AppServices::instance()->setAuth(&auth);
        ASSERT_NE(fixture.load(qml, width, height), nullptr);
    }
    void type(const char *field, const QString &text)
    {
        QObject *input = fixture.find<QObject>(field);
        ASSERT_NE(input, nullptr) << field;
        input->setProperty("text", text);
    }
    /// The text of a shown item; empty when it is hidden.
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *item = fixture.find<QQuickItem>(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    [[nodiscard]] bool visible(const char *name) const { return fixture.find<QQuickItem>(name)->isVisible(); }
    [[nodiscard]] bool enabled(const char *name) const { return fixture.find<QQuickItem>(name)->isEnabled(); }

    // The container the page's services are registered in.
    ProviderContainer container;
    QuickFixture fixture;
    FakeAuth auth;
};

} // namespace tovira::test
