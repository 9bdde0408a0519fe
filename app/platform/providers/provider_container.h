#pragma once

// The provider container: values created on first read, kept alive or released when
// nothing watches them, families with one entry per key, and invalidation that rebuilds
// everything built over a provider (sign-out replaces the database and all above it).
//
//   inline const Provider<std::shared_ptr<Db>> dbProvider{"db", [](Ref &ref) {
//       auto db = std::make_shared<Db>();
//       ref.onDispose([db] { db->close(); });       // released with the value
//       return db;
//   }};
//   inline const Provider<std::shared_ptr<Repo>> repoProvider{"repo", [](Ref &ref) {
//       return std::make_shared<Repo>(ref.watch(dbProvider)); // rebuilt with dbProvider
//   }};
//   inline const ProviderFamily<QString, QString> nameProvider{"name",
//       [](Ref &ref, const QString &id) { return ref.watch(repoProvider)->name(id); },
//       Lifetime::AutoDispose};                       // one entry per id, released unwatched
//
//   ProviderContainer container;
//   container.overrideWithValue(dbProvider, testDb);  // tests replace values or factories
//   auto sub = container.listen(nameProvider(u"p1"_s), [](const QString &n) { show(n); });
//   container.invalidate(dbProvider);                 // repo and name are rebuilt; sub fires
//
// State holders are QObjects with `state()` and a `stateChanged()` signal; a provider of
// `std::shared_ptr<Holder>` made with makeStateHolder() is watched for its state by
// Ref::watchState() and listened to by listenState(). A state holder's coroutine guards
// `this` with a QPointer across every co_await: invalidation may release it meanwhile.
// Asynchronous providers hold an AsyncValue<T> (asyncProvider(), future()).

#include "platform/providers/provider.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <any>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tovira {

class ProviderContainer;
class ProviderSubscription;

namespace detail {

/// One created value in a container, with its watch edges and release callbacks.
struct Entry
{
    const ProviderBase *provider = nullptr;
    std::function<std::any(Ref &)> factory;
    std::function<bool(const std::any &, const std::any &)> equals;
    std::function<void()> erase;
    std::any value;
    std::any earlyValue;
    std::exception_ptr failure;
    bool built = false;
    bool building = false;
    quint64 generation = 0;
    std::set<Entry *> dependencies;
    std::set<Entry *> dependents;
    std::map<quint64, std::function<void()>> listeners;
    std::vector<std::function<void()>> disposeCallbacks;
    std::vector<ProviderSubscription> ownedSubscriptions;
};

struct FamilyStoreBase
{
    virtual ~FamilyStoreBase() = default;
    virtual std::vector<std::shared_ptr<Entry>> all() const = 0;
};

template<typename Arg>
struct FamilyStore final : FamilyStoreBase
{
    std::map<Arg, std::shared_ptr<Entry>> entries;
    std::vector<std::shared_ptr<Entry>> all() const override
    {
        std::vector<std::shared_ptr<Entry>> result;
        for (const auto &[key, entry] : entries)
            result.push_back(entry);
        return result;
    }
};

/// Wakes a coroutine waiting for a provider's next value.
class ValueSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

template<typename T>
std::function<bool(const std::any &, const std::any &)> equalityOf()
{
    if constexpr (std::equality_comparable<T>) {
        return [](const std::any &a, const std::any &b) {
            return a.has_value() && b.has_value()
                && std::any_cast<const T &>(a) == std::any_cast<const T &>(b);
        };
    } else {
        return [](const std::any &, const std::any &) { return false; };
    }
}

} // namespace detail

/// A listener's registration; closing it (or destroying it) removes the listener.
class ProviderSubscription
{
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription &&other) noexcept;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription();

    void close();
    [[nodiscard]] bool isActive() const;

private:
    friend class ProviderContainer;
    QPointer<ProviderContainer> _container;
    std::weak_ptr<detail::Entry> _entry;
    quint64 _id = 0;
    std::function<void()> _cleanup;
};

/// The handle a factory gets for its own entry: watch others, register release callbacks,
/// publish a later value. A copy kept by a callback or coroutine goes stale (and does
/// nothing) once the value it was made for is released.
class Ref
{
public:
    /// Reads and depends on the provider: this value is rebuilt whenever that one is.
    template<typename P>
    const typename P::Value &watch(const P &provider);
    /// Reads without depending on it.
    template<typename P>
    const typename P::Value &read(const P &provider) const;
    /// Depends on a state holder's state: this value is rebuilt at every state change.
    template<typename P>
    auto watchState(const P &provider);
    /// Depends on an asynchronous provider and waits for its value (call before any co_await).
    template<typename P>
    QCoro::Task<typename P::Value::ValueType> watchFuture(const P &provider);
    /// Calls back on every new value of the provider while this value lives.
    template<typename P, typename F>
    void listen(const P &provider, F callback, bool fireImmediately = false);
    /// Calls back with the state holder's state at every change while this value lives.
    template<typename P, typename F>
    void listenState(const P &provider, F callback, bool fireImmediately = true);

    /// Runs when this value is released (invalidation, auto-dispose, container end).
    void onDispose(std::function<void()> callback);
    /// Replaces this value (a live query's new result, a finished load).
    template<typename T>
    void set(T value);
    /// Releases this value and rebuilds it (with its dependents) when still watched.
    void invalidateSelf();

    [[nodiscard]] bool isActive() const;
    [[nodiscard]] ProviderContainer *container() const { return _container.data(); }

private:
    friend class ProviderContainer;
    Ref(ProviderContainer *container, const std::shared_ptr<detail::Entry> &entry);
    std::shared_ptr<detail::Entry> activeEntry() const;

    QPointer<ProviderContainer> _container;
    std::weak_ptr<detail::Entry> _entry;
    quint64 _generation = 0;
};

/// Holds the values of providers. One per run (the application's root); tests make their own.
class ProviderContainer : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    template<typename P>
    const typename P::Value &read(const P &provider);

    template<typename P, typename F>
    ProviderSubscription listen(const P &provider, F callback, bool fireImmediately = false);

    /// Listens to a state holder provider's state, following a replaced holder too.
    template<typename P, typename F>
    ProviderSubscription listenState(const P &provider, F callback, bool fireImmediately = true);

    /// Waits for an asynchronous provider's value; rethrows its failure.
    template<typename P>
    QCoro::Task<typename P::Value::ValueType> future(const P &provider);

    /// Releases the value and everything built over it; watched ones are rebuilt at once.
    template<typename P>
    void invalidate(const P &provider);
    template<typename T, typename Arg>
    void invalidate(const ProviderFamily<T, Arg> &family);

    /// Whether the provider currently has a created value.
    template<typename P>
    [[nodiscard]] bool exists(const P &provider) const;

    /// Replaces a provider's (or family's) factory in this container.
    template<typename T>
    void overrideFactory(const Provider<T> &provider, typename Provider<T>::Factory factory);
    template<typename T, typename Arg>
    void overrideFactory(
        const ProviderFamily<T, Arg> &family, typename ProviderFamily<T, Arg>::Factory factory);
    template<typename T>
    void overrideWithValue(const Provider<T> &provider, T value);

private:
    friend class Ref;
    friend class ProviderSubscription;

    template<typename T>
    std::shared_ptr<detail::Entry> entryFor(const Provider<T> &provider, bool create);
    template<typename T, typename Arg>
    std::shared_ptr<detail::Entry> entryFor(const FamilyMember<T, Arg> &member, bool create);
    template<typename T>
    static const T &valueOf(const detail::Entry &entry);
    template<typename H>
    QCoro::Task<typename H::Target::Value::ValueType> futureOf(H handle);

    void ensureBuilt(const std::shared_ptr<detail::Entry> &entry);
    void dispose(detail::Entry &entry);
    void addDependency(detail::Entry &dependent, detail::Entry &dependency);
    void invalidateEntries(const std::vector<std::shared_ptr<detail::Entry>> &roots, bool includeRoots);
    void refreshEntry(const std::shared_ptr<detail::Entry> &entry);
    void publish(const std::shared_ptr<detail::Entry> &entry, std::any value);
    void notifyListeners(const std::shared_ptr<detail::Entry> &entry);
    ProviderSubscription addListener(
        const std::shared_ptr<detail::Entry> &entry, std::function<void()> listener);
    void removeListener(const std::shared_ptr<detail::Entry> &entry, quint64 id);
    void scheduleAutoDisposeCheck(detail::Entry &entry);
    void runAutoDisposeChecks();
    std::shared_ptr<detail::Entry> sharedOf(detail::Entry *entry) const;

    std::unordered_map<const ProviderBase *, std::shared_ptr<detail::Entry>> _entries;
    std::unordered_map<const ProviderBase *, std::unique_ptr<detail::FamilyStoreBase>> _families;
    std::unordered_map<const ProviderBase *, std::any> _overrides;
    std::vector<std::weak_ptr<detail::Entry>> _autoDisposeCandidates;
    bool _autoDisposeScheduled = false;
    bool _destroying = false;
    quint64 _nextListenerId = 1;
};

/// A state holder owned by a provider: deleted later, so that an operation of the holder
/// that invalidates its own provider (sign-out) finishes its synchronous part safely.
template<typename Holder, typename... Args>
std::shared_ptr<Holder> makeStateHolder(Args &&...args)
{
    return std::shared_ptr<Holder>(
        new Holder(std::forward<Args>(args)...), [](Holder *holder) { holder->deleteLater(); });
}

/// The factory of an asynchronous provider: loading at first, then the task's outcome.
template<typename T>
typename Provider<AsyncValue<T>>::Factory asyncFactory(std::function<QCoro::Task<T>(Ref)> load);
template<typename T, typename Arg>
typename ProviderFamily<AsyncValue<T>, Arg>::Factory asyncFamilyFactory(
    std::function<QCoro::Task<T>(Ref, Arg)> load);

// ---- implementation of the templates ----

namespace detail {
template<typename P>
struct ProviderTraits;
template<typename T>
struct ProviderTraits<Provider<T>>
{
    static const ProviderBase *base(const Provider<T> &p) { return &p; }
    struct Handle
    {
        using Target = Provider<T>;
        const Provider<T> *provider;
        const Provider<T> &get() const { return *provider; }
    };
    static Handle handle(const Provider<T> &p) { return { &p }; }
};
template<typename T, typename Arg>
struct ProviderTraits<FamilyMember<T, Arg>>
{
    static const ProviderBase *base(const FamilyMember<T, Arg> &m) { return m.family; }
    struct Handle
    {
        using Target = FamilyMember<T, Arg>;
        FamilyMember<T, Arg> member;
        const FamilyMember<T, Arg> &get() const { return member; }
    };
    static Handle handle(const FamilyMember<T, Arg> &m) { return { m }; }
};

template<typename T>
QCoro::Task<void> completeAsync(Ref ref, QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        ref.set(AsyncValue<T>::data(std::move(value)));
    } catch (...) {
        ref.set(AsyncValue<T>::failure(std::current_exception()));
    }
}
} // namespace detail

template<typename T>
std::shared_ptr<detail::Entry> ProviderContainer::entryFor(const Provider<T> &provider, bool create)
{
    const auto it = _entries.find(&provider);
    if (it != _entries.end() || !create)
        return it == _entries.end() ? nullptr : it->second;
    auto entry = std::make_shared<detail::Entry>();
    entry->provider = &provider;
    auto factory = provider.factory();
    if (const auto o = _overrides.find(&provider); o != _overrides.end())
        factory = std::any_cast<typename Provider<T>::Factory>(o->second);
    entry->factory = [factory](Ref &ref) { return std::any(factory(ref)); };
    entry->equals = detail::equalityOf<T>();
    entry->erase = [this, key = &provider] { _entries.erase(key); };
    _entries.emplace(&provider, entry);
    return entry;
}

template<typename T, typename Arg>
std::shared_ptr<detail::Entry> ProviderContainer::entryFor(const FamilyMember<T, Arg> &member, bool create)
{
    auto storeIt = _families.find(member.family);
    if (storeIt == _families.end()) {
        if (!create)
            return nullptr;
        storeIt = _families.emplace(member.family, std::make_unique<detail::FamilyStore<Arg>>()).first;
    }
    auto *store = static_cast<detail::FamilyStore<Arg> *>(storeIt->second.get());
    const auto it = store->entries.find(member.arg);
    if (it != store->entries.end() || !create)
        return it == store->entries.end() ? nullptr : it->second;
    auto entry = std::make_shared<detail::Entry>();
    entry->provider = member.family;
    auto factory = member.family->factory();
    if (const auto o = _overrides.find(member.family); o != _overrides.end())
        factory = std::any_cast<typename ProviderFamily<T, Arg>::Factory>(o->second);
    entry->factory = [factory, arg = member.arg](Ref &ref) { return std::any(factory(ref, arg)); };
    entry->equals = detail::equalityOf<T>();
    entry->erase = [store, arg = member.arg] { store->entries.erase(arg); };
    store->entries.emplace(member.arg, entry);
    return entry;
}

template<typename T>
const T &ProviderContainer::valueOf(const detail::Entry &entry)
{
    if (entry.failure)
        std::rethrow_exception(entry.failure);
    return std::any_cast<const T &>(entry.value);
}

template<typename P>
const typename P::Value &ProviderContainer::read(const P &provider)
{
    auto entry = entryFor(provider, true);
    ensureBuilt(entry);
    scheduleAutoDisposeCheck(*entry);
    return valueOf<typename P::Value>(*entry);
}

template<typename P, typename F>
ProviderSubscription ProviderContainer::listen(const P &provider, F callback, bool fireImmediately)
{
    using T = typename P::Value;
    auto entry = entryFor(provider, true);
    ensureBuilt(entry);
    std::weak_ptr<detail::Entry> weak = entry;
    auto subscription = addListener(entry, [weak, callback]() mutable {
        if (const auto e = weak.lock(); e && e->built && !e->failure)
            callback(std::any_cast<const T &>(e->value));
    });
    if (fireImmediately && !entry->failure)
        callback(valueOf<T>(*entry));
    return subscription;
}

template<typename P, typename F>
ProviderSubscription ProviderContainer::listenState(const P &provider, F callback, bool fireImmediately)
{
    using HolderPtr = typename P::Value;
    using Holder = typename HolderPtr::element_type;
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto follow = [connection, callback](const HolderPtr &holder) mutable {
        QObject::disconnect(*connection);
        if (!holder)
            return;
        QPointer<Holder> guarded(holder.get());
        *connection = QObject::connect(
            holder.get(), &Holder::stateChanged, holder.get(), [guarded, callback]() mutable {
                if (guarded)
                    callback(guarded->state());
            });
    };
    auto subscription = listen(
        provider,
        [follow, callback](const HolderPtr &holder) mutable {
            follow(holder);
            if (holder)
                callback(holder->state());
        },
        false);
    const HolderPtr &current = read(provider);
    follow(current);
    if (fireImmediately && current)
        callback(current->state());
    subscription._cleanup = [connection] { QObject::disconnect(*connection); };
    return subscription;
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> ProviderContainer::future(const P &provider)
{
    // The coroutine keeps a copy of the key, never a reference to the caller's temporary.
    return futureOf(detail::ProviderTraits<P>::handle(provider));
}

template<typename H>
QCoro::Task<typename H::Target::Value::ValueType> ProviderContainer::futureOf(H handle)
{
    QPointer<ProviderContainer> self(this);
    auto signal = std::make_unique<detail::ValueSignal>();
    auto *raw = signal.get();
    auto subscription = listen(handle.get(), [raw](const auto &) { Q_EMIT raw->changed(); });
    while (true) {
        if (!self)
            throw std::runtime_error("provider container released while waiting");
        const auto &current = self->read(handle.get());
        if (!current.isLoading())
            co_return current.value();
        co_await qCoro(raw, &detail::ValueSignal::changed);
    }
}

template<typename P>
void ProviderContainer::invalidate(const P &provider)
{
    if (auto entry = entryFor(provider, false))
        invalidateEntries({ entry }, true);
}

template<typename T, typename Arg>
void ProviderContainer::invalidate(const ProviderFamily<T, Arg> &family)
{
    const auto it = _families.find(&family);
    if (it != _families.end())
        invalidateEntries(it->second->all(), true);
}

template<typename P>
bool ProviderContainer::exists(const P &provider) const
{
    auto entry = const_cast<ProviderContainer *>(this)->entryFor(provider, false);
    return entry && entry->built;
}

template<typename T>
void ProviderContainer::overrideFactory(const Provider<T> &provider, typename Provider<T>::Factory factory)
{
    _overrides[&provider] = std::move(factory);
    if (auto entry = entryFor(provider, false)) {
        auto overridden = std::any_cast<typename Provider<T>::Factory>(_overrides[&provider]);
        entry->factory = [overridden](Ref &ref) { return std::any(overridden(ref)); };
        invalidateEntries({ entry }, true);
    }
}

template<typename T, typename Arg>
void ProviderContainer::overrideFactory(
    const ProviderFamily<T, Arg> &family, typename ProviderFamily<T, Arg>::Factory factory)
{
    invalidate(family);
    _overrides[&family] = std::move(factory);
    _families.erase(&family);
}

template<typename T>
void ProviderContainer::overrideWithValue(const Provider<T> &provider, T value)
{
    overrideFactory(provider, [value](Ref &) { return value; });
}

template<typename P>
const typename P::Value &Ref::watch(const P &provider)
{
    auto self = activeEntry();
    if (!self)
        return read(provider);
    auto target = _container->entryFor(provider, true);
    _container->ensureBuilt(target);
    _container->addDependency(*self, *target);
    return ProviderContainer::valueOf<typename P::Value>(*target);
}

template<typename P>
const typename P::Value &Ref::read(const P &provider) const
{
    if (!_container)
        throw std::logic_error("provider read after its container was released");
    return _container->read(provider);
}

template<typename P>
auto Ref::watchState(const P &provider)
{
    using HolderPtr = typename P::Value;
    using Holder = typename HolderPtr::element_type;
    const HolderPtr &holder = watch(provider);
    auto self = activeEntry();
    if (self && holder) {
        QPointer<ProviderContainer> container = _container;
        std::weak_ptr<detail::Entry> weak = self;
        const quint64 generation = _generation;
        auto connection = QObject::connect(
            holder.get(), &Holder::stateChanged, _container.data(), [container, weak, generation] {
                const auto entry = weak.lock();
                if (container && entry && entry->generation == generation)
                    container->refreshEntry(entry);
            });
        onDispose([connection] { QObject::disconnect(connection); });
    }
    return holder->state();
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> Ref::watchFuture(const P &provider)
{
    watch(provider);
    return _container->future(provider);
}

template<typename P, typename F>
void Ref::listen(const P &provider, F callback, bool fireImmediately)
{
    auto self = activeEntry();
    if (!self)
        return;
    auto subscription = _container->listen(provider, std::move(callback), fireImmediately);
    if (activeEntry())
        self->ownedSubscriptions.push_back(std::move(subscription));
}

template<typename P, typename F>
void Ref::listenState(const P &provider, F callback, bool fireImmediately)
{
    auto self = activeEntry();
    if (!self)
        return;
    auto subscription = _container->listenState(provider, std::move(callback), fireImmediately);
    if (activeEntry())
        self->ownedSubscriptions.push_back(std::move(subscription));
}

template<typename T>
void Ref::set(T value)
{
    auto self = activeEntry();
    if (!self)
        return;
    if (self->building) {
        self->earlyValue = std::move(value);
        return;
    }
    _container->publish(self, std::any(std::move(value)));
}

template<typename T>
typename Provider<AsyncValue<T>>::Factory asyncFactory(std::function<QCoro::Task<T>(Ref)> load)
{
    return [load](Ref &ref) {
        detail::completeAsync<T>(ref, load(ref));
        return AsyncValue<T>::loading();
    };
}

template<typename T, typename Arg>
typename ProviderFamily<AsyncValue<T>, Arg>::Factory asyncFamilyFactory(
    std::function<QCoro::Task<T>(Ref, Arg)> load)
{
    return [load](Ref &ref, const Arg &arg) {
        detail::completeAsync<T>(ref, load(ref, arg));
        return AsyncValue<T>::loading();
    };
}

} // namespace tovira
