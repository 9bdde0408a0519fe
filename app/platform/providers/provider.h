#pragma once

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tovira {

class Ref;

/// Whether a provider's value stays once created or is released when nothing watches it.
enum class Lifetime { KeepAlive, AutoDispose };

/// Identity, lifetime and log name shared by every provider declaration. A provider is a
/// recipe: its values live in a ProviderContainer, keyed by the declaration's address.
class ProviderBase
{
public:
    ProviderBase(const char *name, Lifetime lifetime)
        : _name(name)
        , _lifetime(lifetime)
    {
    }
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    [[nodiscard]] const char *name() const { return _name; }
    [[nodiscard]] Lifetime lifetime() const { return _lifetime; }

private:
    const char *_name;
    Lifetime _lifetime;
};

/// A provider of one value of type T, made by its factory on first read.
template<typename T>
class Provider final : public ProviderBase
{
public:
    using Value = T;
    using Factory = std::function<T(Ref &)>;

    Provider(const char *name, Factory factory, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(name, lifetime)
        , _factory(std::move(factory))
    {
    }

    [[nodiscard]] const Factory &factory() const { return _factory; }

private:
    Factory _factory;
};

/// A service of the run (snack bars, dialogs, navigation, platform services): the application's
/// services register it in the run's container and tests replace it there; unregistered it is
/// null, which serviceIn() reports.
template<typename T>
[[nodiscard]] Provider<T *> registeredService(const char *name)
{
    return Provider<T *>(name, [](Ref &) -> T * { return nullptr; });
}

template<typename T, typename Arg>
class ProviderFamily;

/// One member of a family: the family and the key that selects its entry.
template<typename T, typename Arg>
struct FamilyMember
{
    using Value = T;
    const ProviderFamily<T, Arg> *family;
    Arg arg;
};

/// A provider with one entry per key (a patient id, a query text). Arg needs operator<.
template<typename T, typename Arg>
class ProviderFamily final : public ProviderBase
{
public:
    using Value = T;
    using Factory = std::function<T(Ref &, const Arg &)>;

    ProviderFamily(const char *name, Factory factory, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(name, lifetime)
        , _factory(std::move(factory))
    {
    }

    [[nodiscard]] FamilyMember<T, Arg> operator()(Arg arg) const { return { this, std::move(arg) }; }
    [[nodiscard]] const Factory &factory() const { return _factory; }

private:
    Factory _factory;
};

/// The text of a failure as a state holder shows it: the exception's own message.
QString failureText(const std::exception_ptr &failure);

/// The value of an asynchronous provider: loading, a value, or a failure.
template<typename T>
class AsyncValue
{
public:
    using ValueType = T;

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue result;
        result._value = std::move(value);
        return result;
    }
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue result;
        result._failure = std::move(error);
        result._errorText = failureText(result._failure);
        return result;
    }

    [[nodiscard]] bool isLoading() const { return !_value && !_failure; }
    [[nodiscard]] bool hasValue() const { return _value.has_value(); }
    [[nodiscard]] bool hasError() const { return static_cast<bool>(_failure); }
    /// The value; throws the failure when there is one, std::logic_error while loading.
    [[nodiscard]] const T &value() const
    {
        if (_failure)
            std::rethrow_exception(_failure);
        if (!_value)
            throw std::logic_error("AsyncValue read while loading");
        return *_value;
    }
    [[nodiscard]] const std::optional<T> &valueOrNone() const { return _value; }
    [[nodiscard]] const QString &errorText() const { return _errorText; }
    [[nodiscard]] const std::exception_ptr &error() const { return _failure; }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b) requires std::equality_comparable<T>
    {
        return a._value == b._value && a._failure == b._failure;
    }

private:
    AsyncValue() = default;
    std::optional<T> _value;
    std::exception_ptr _failure;
    QString _errorText;
};

} // namespace tovira
