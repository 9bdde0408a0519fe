#pragma once

#include <concepts>
#include <optional>
#include <utility>

namespace tovira {

/// One slot of a change-set: absent, or present with a value that may be null.
template<class T>
class Slot
{
public:
    /// Absent.
    Slot() = default;
    /// Present with a value.
    template<class U>
    requires std::convertible_to<U, T> Slot(U &&value)
        : _present(true)
        , _value(T(std::forward<U>(value)))
    {
    }
    /// Present with null.
    Slot(std::nullopt_t)
        : _present(true)
    {
    }
    /// Present, holding the optional's value or null.
    Slot(std::optional<T> value)
        : _present(true)
        , _value(std::move(value))
    {
    }

    [[nodiscard]] static Slot absent() { return Slot(); }
    [[nodiscard]] static Slot null() { return Slot(std::nullopt); }

    [[nodiscard]] bool isPresent() const { return _present; }
    [[nodiscard]] bool isNull() const { return _present && !_value.has_value(); }
    /// The present value (null or not); meaningless when absent.
    [[nodiscard]] const std::optional<T> &value() const { return _value; }

    friend bool operator==(const Slot &, const Slot &) = default;

private:
    bool _present = false;
    std::optional<T> _value;
};

} // namespace tovira
