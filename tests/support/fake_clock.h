#pragma once

#include "core/utils/clock.h"

#include <functional>
#include <utility>

namespace tovira::test {

/// A clock that stands where the test puts it, or reads a function of the test's.
class FakeClock : public Clock
{
public:
    explicit FakeClock(DateTime at = DateTime())
        : _at(at)
    {
    }
    explicit FakeClock(std::function<DateTime()> source)
        : _source(std::move(source))
    {
    }
    /// A clock that runs with the device's until the test moves it.
    [[nodiscard]] static std::function<DateTime()> device()
    {
        return [] { return Clock::system().now(); };
    }

    DateTime now() const override { return (_source ? _source() : _at).toLocal(); }

    void set(DateTime at)
    {
        _source = {};
        _at = at;
    }
    void follow(std::function<DateTime()> source) { _source = std::move(source); }

private:
    DateTime _at;
    std::function<DateTime()> _source;
};

} // namespace tovira::test
