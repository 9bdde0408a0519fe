/*
 * Checks that backOr pops when a page lies below the current one and otherwise goes to the
 * fallback location. A fake navigator holds the stack and logs the requests, so the tests compare
 * both the calls made and the pages left behind.
 */
#include "core/navigation/back_navigation.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::Literals::StringLiterals;
using tovira::BackNavigation;

namespace {

/// A page stack that records what was asked of it.
class FakeNavigator final : public tovira::Navigator
{
public:
    explicit FakeNavigator(QStringList stack)
        : pages(std::move(stack))
    {
    }
    // The last page cannot be popped: a stack of one, or an empty one, answers false.
    bool canPop() const override { return pages.size() > 1; }
    void pop() override
    {
        calls << u"pop"_s;
        pages.removeLast();
    }
    void go(const QString &location) override
    {
        calls << u"go "_s + location;
        // Going replaces the whole stack, so nothing lies below the new page.
        pages = { location };
    }

    QStringList pages;
    QStringList calls;
};

TEST(BackNavigation, PopsAPushedPage)
{
    FakeNavigator navigator({ u"/patients/search"_s, u"/patients/7"_s });
    BackNavigation::backOr(navigator, u"/dashboard"_s);
    EXPECT_EQ(navigator.calls, QStringList { u"pop"_s });
    EXPECT_EQ(navigator.pages, QStringList { u"/patients/search"_s });
}

TEST(BackNavigation, GoesToTheFallbackWhenNothingLiesBelow)
{
    FakeNavigator navigator({ u"/patients/7"_s });
    BackNavigation::backOr(navigator, u"/patients/search"_s);
    EXPECT_EQ(navigator.calls, QStringList { u"go /patients/search"_s });
    EXPECT_EQ(navigator.pages, QStringList { u"/patients/search"_s });
}

} // namespace
