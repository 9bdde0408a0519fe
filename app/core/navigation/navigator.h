#pragma once

#include <QString>

namespace tovira {

/// What back navigation needs of the router; the router implements it.
class Navigator
{
public:
    virtual ~Navigator() = default;

    /// Whether a page lies below the current one in the page stack.
    [[nodiscard]] virtual bool canPop() const = 0;
    virtual void pop() = 0;
    /// Replaces the page stack with the location's.
    virtual void go(const QString &location) = 0;
};

} // namespace tovira
