#pragma once

#include "core/navigation/navigator.h"

#include <QString>
#include <QVariant>

namespace tovira {

/// How screens move between pages: through the router of the current session state, which
/// may be absent (before the first state, in tests of a single screen).
class PageNavigator
{
public:
    virtual ~PageNavigator() = default;

    /// The page of a route path replaces the page stack.
    virtual void go(const QString &path, const QVariant &extra = QVariant()) = 0;
    /// The page of a route path goes on top of the page stack.
    virtual void push(const QString &path, const QVariant &extra = QVariant()) = 0;
    /// The page of a route path takes the place of the current page.
    virtual void replace(const QString &path, const QVariant &extra = QVariant()) = 0;
    /// The router of the current session state; null while there is none.
    [[nodiscard]] virtual Navigator *router() const = 0;

    /// Back one page, or to the fallback route when nothing lies below; nothing without a router.
    void backOr(const QString &fallbackRoute) const;
};

} // namespace tovira
