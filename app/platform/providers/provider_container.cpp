/*
 * Builds provider values on demand, keeps them in entries and tracks which value was built over
 * which. ensureBuilt runs a factory and stores its result or its exception until dispose clears
 * it. A change arrives through publish, refreshEntry or invalidateEntries: values built over it
 * are released, then those with listeners are rebuilt and their listeners told. Entries point at
 * each other with raw pointers, which sharedOf turns back into owning ones. AutoDispose entries
 * that lose their last watcher are released later, from the event loop.
 */
#include "platform/providers/provider_container.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcProviders, "tovira.platform.providers")

namespace tovira {

QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined, so no failure gives an empty text here.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// ---- ProviderSubscription ----

ProviderSubscription::ProviderSubscription(ProviderSubscription &&other) noexcept
    : _container(std::move(other._container))
    , _entry(std::move(other._entry))
    , _id(std::exchange(other._id, 0))
    , _cleanup(std::move(other._cleanup))
{
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; otherwise
    // both objects might run the cleanup.
    other._cleanup = nullptr;
}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept
{
    if (this != &other) {
        // The listener held so far is removed first, since overwriting its id would leave it
        // registered with no way to reach it.
        close();
        _container = std::move(other._container);
        _entry = std::move(other._entry);
        _id = std::exchange(other._id, 0);
        _cleanup = std::move(other._cleanup);
        other._cleanup = nullptr;
    }
    return *this;
}

ProviderSubscription::~ProviderSubscription()
{
    close();
}

// Safe to repeat: the cleanup and the id are each taken out of the members before use, so a nested
// or second call finds nothing left to do. The cleanup runs even when the id is 0, which means
// that no listener is held.
void ProviderSubscription::close()
{
    if (_cleanup) {
        auto cleanup = std::move(_cleanup);
        _cleanup = nullptr;
        cleanup();
    }
    if (_id == 0)
        return;
    const quint64 id = std::exchange(_id, 0);
    if (auto entry = _entry.lock(); entry && _container)
        _container->removeListener(entry, id);
    _entry.reset();
}

// Looks at the listener alone: a subscription that carries just a cleanup reports false.
bool ProviderSubscription::isActive() const
{
    return _id != 0 && _container && !_entry.expired();
}

// ---- Ref ----

Ref::Ref(ProviderContainer *container, const std::shared_ptr<detail::Entry> &entry)
    : _container(container)
    , _entry(entry)
    , _generation(entry->generation)
{
}

// A Ref belongs to one build of its entry. Both ensureBuilt and dispose raise the generation: a
// Ref made at generation 5 stops matching when dispose makes it 6, and the next build hands out a
// Ref with 7. A callback that kept the old Ref therefore cannot touch the newer value.
std::shared_ptr<detail::Entry> Ref::activeEntry() const
{
    auto entry = _entry.lock();
    if (!_container || !entry || entry->generation != _generation || (!entry->built && !entry->building))
        return nullptr;
    return entry;
}

bool Ref::isActive() const
{
    return activeEntry() != nullptr;
}

void Ref::onDispose(std::function<void()> callback)
{
    if (auto entry = activeEntry())
        entry->disposeCallbacks.push_back(std::move(callback));
    else
        callback(); // the value is already released: release what was meant for it now
}

// Ignored while the factory is still running. Otherwise the entry is released together with its
// dependents, and is rebuilt at once if it has listeners.
void Ref::invalidateSelf()
{
    if (auto entry = activeEntry(); entry && !entry->building)
        _container->invalidateEntries({ entry }, true);
}

// ---- ProviderContainer ----

ProviderContainer::ProviderContainer(QObject *parent)
    : QObject(parent)
{
}

ProviderContainer::~ProviderContainer()
{
    // Keeps the releases below from queueing auto-dispose checks.
    _destroying = true;
    std::vector<std::shared_ptr<detail::Entry>> all;
    for (const auto &[key, entry] : _entries)
        all.push_back(entry);
    for (const auto &[key, store] : _families)
        for (auto &entry : store->all())
            all.push_back(entry);
    // Dependents first, so nothing is released while a value built over it still lives.
    std::set<detail::Entry *> done;
    std::function<void(detail::Entry *)> release = [&](detail::Entry *entry) {
        if (!done.insert(entry).second)
            return;
        // A copy, because disposing a dependent erases it from this very set.
        const auto dependents = entry->dependents;
        for (auto *dependent : dependents)
            release(dependent);
        entry->listeners.clear();
        dispose(*entry);
    };
    for (const auto &entry : all)
        release(entry.get());
    _autoDisposeCandidates.clear();
}

// Returns null when the entry has been erased or another one has taken its place, so callers also
// use it to test that an entry is still the stored one. For a family it searches all the entries
// in turn.
std::shared_ptr<detail::Entry> ProviderContainer::sharedOf(detail::Entry *entry) const
{
    if (const auto it = _entries.find(entry->provider); it != _entries.end() && it->second.get() == entry)
        return it->second;
    if (const auto it = _families.find(entry->provider); it != _families.end())
        for (auto &candidate : it->second->all())
            if (candidate.get() == entry)
                return candidate;
    return nullptr;
}

void ProviderContainer::ensureBuilt(const std::shared_ptr<detail::Entry> &entry)
{
    if (entry->built)
        return;
    // Reached when a factory ends up reading its own entry. Unless a factory on the way catches
    // it, the exception becomes the stored failure of the entries being built.
    if (entry->building)
        throw std::logic_error(std::string("provider depends on itself: ") + entry->provider->name());
    entry->building = true;
    ++entry->generation;
    entry->earlyValue.reset();
    Ref ref(this, entry);
    try {
        std::any value = entry->factory(ref);
        // A value set while the factory was running wins over the one it returns. If the factory
        // throws, both are dropped.
        entry->value = entry->earlyValue.has_value() ? std::move(entry->earlyValue) : std::move(value);
        entry->failure = nullptr;
    } catch (...) {
        entry->value.reset();
        entry->failure = std::current_exception();
        qCDebug(lcProviders) << "provider failed to build:" << entry->provider->name();
    }
    entry->earlyValue.reset();
    entry->building = false;
    // A failed build counts as built too: the failure is kept, and the factory does not run again
    // until the entry is disposed.
    entry->built = true;
}

// Releases the value but leaves the entry, its listeners and its links to dependents in place, so
// that it can be built again.
void ProviderContainer::dispose(detail::Entry &entry)
{
    if (!entry.built && !entry.building)
        return;
    // Marked as released before any callback runs, so an onDispose call made from one runs its
    // callback immediately instead of adding to the list.
    entry.built = false;
    ++entry.generation;
    auto subscriptions = std::move(entry.ownedSubscriptions);
    entry.ownedSubscriptions.clear();
    subscriptions.clear();
    auto callbacks = std::move(entry.disposeCallbacks);
    entry.disposeCallbacks.clear();
    // Last registered, first released, as with destructors; a later resource may rely on an
    // earlier one. The value is still in the entry meanwhile.
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
        try {
            (*it)();
        } catch (const std::exception &error) {
            qCWarning(lcProviders) << "release of" << entry.provider->name() << "failed:" << error.what();
        }
    }
    std::any released = std::move(entry.value);
    entry.value.reset();
    entry.failure = nullptr;
    const auto dependencies = std::move(entry.dependencies);
    entry.dependencies.clear();
    for (auto *dependency : dependencies) {
        // The next build records its dependencies afresh, so one that it no longer reads stops
        // affecting it.
        dependency->dependents.erase(&entry);
        scheduleAutoDisposeCheck(*dependency);
    }
}

void ProviderContainer::addDependency(detail::Entry &dependent, detail::Entry &dependency)
{
    dependent.dependencies.insert(&dependency);
    dependency.dependents.insert(&dependent);
}

// Takes a change through the graph. If B and C watch A, and D watches both, starting at A gives
// the order D, B, C, A or D, C, B, A: D is released first and, after the reversal, rebuilt last,
// when A, B and C can be read in their new state.
void ProviderContainer::invalidateEntries(
    const std::vector<std::shared_ptr<detail::Entry>> &roots, bool includeRoots)
{
    // Order the affected entries so that each comes after everything it watches.
    std::vector<std::shared_ptr<detail::Entry>> order;
    std::set<detail::Entry *> visited;
    std::function<void(const std::shared_ptr<detail::Entry> &)> visit
        = [&](const std::shared_ptr<detail::Entry> &entry) {
              if (!visited.insert(entry.get()).second)
                  return;
              for (auto *dependent : entry->dependents)
                  if (auto shared = sharedOf(dependent))
                      visit(shared);
              order.push_back(entry);
          };
    for (const auto &root : roots) {
        if (includeRoots) {
            visit(root);
        } else {
            // The root keeps its current value; marking it as visited keeps it out of the order.
            visited.insert(root.get());
            for (auto *dependent : std::set<detail::Entry *>(root->dependents))
                if (auto shared = sharedOf(dependent))
                    visit(shared);
        }
    }
    // `order` now lists dependents before what they watch: release in that order.
    for (const auto &entry : order)
        dispose(*entry);
    std::reverse(order.begin(), order.end());
    for (const auto &entry : order) {
        // Entries without listeners stay unbuilt until something reads them, possibly the factory
        // of a later entry in this loop.
        if (entry->listeners.empty() || entry->built)
            continue;
        ensureBuilt(entry);
        notifyListeners(entry);
    }
    // What nobody watches and nobody rebuilt is dropped from its store; the next read starts with
    // a new entry.
    for (const auto &entry : order) {
        if (!entry->built && entry->listeners.empty() && entry->dependents.empty()
            && sharedOf(entry.get()) == entry)
            entry->erase();
    }
}

void ProviderContainer::refreshEntry(const std::shared_ptr<detail::Entry> &entry)
{
    if (!entry->built || entry->building)
        return;
    // With nobody watching there is no one to compare for, so the entry is dropped and the next
    // read builds it.
    if (entry->listeners.empty() && entry->dependents.empty()) {
        dispose(*entry);
        entry->erase();
        return;
    }
    // Copied before dispose clears it. An equal result ends the refresh quietly, leaving
    // dependents with their values; a failure before or after the rebuild is always passed on.
    std::any previous = entry->value;
    const bool failedBefore = static_cast<bool>(entry->failure);
    dispose(*entry);
    ensureBuilt(entry);
    if (!failedBefore && !entry->failure && entry->equals(previous, entry->value))
        return;
    invalidateEntries({ entry }, false);
    notifyListeners(entry);
}

void ProviderContainer::publish(const std::shared_ptr<detail::Entry> &entry, std::any value)
{
    // An equal value is dropped without notice, unless it replaces a failure.
    if (!entry->failure && entry->equals(entry->value, value))
        return;
    entry->value = std::move(value);
    entry->failure = nullptr;
    invalidateEntries({ entry }, false);
    notifyListeners(entry);
}

void ProviderContainer::notifyListeners(const std::shared_ptr<detail::Entry> &entry)
{
    // Works from the ids present at the start, so a listener added during the round is not called
    // in it.
    std::vector<quint64> ids;
    for (const auto &[id, listener] : entry->listeners)
        ids.push_back(id);
    for (const quint64 id : ids) {
        // A listener may close others (or itself) while we call round.
        const auto it = entry->listeners.find(id);
        if (it == entry->listeners.end())
            continue;
        // A copy, so that a listener closing its own subscription does not destroy the function
        // being run.
        auto listener = it->second;
        listener();
    }
}

// Neither builds the entry nor calls the listener. The returned subscription must be kept, since
// its destructor removes the listener again.
ProviderSubscription ProviderContainer::addListener(
    const std::shared_ptr<detail::Entry> &entry, std::function<void()> listener)
{
    const quint64 id = _nextListenerId++;
    entry->listeners.emplace(id, std::move(listener));
    ProviderSubscription subscription;
    subscription._container = this;
    subscription._entry = entry;
    subscription._id = id;
    return subscription;
}

void ProviderContainer::removeListener(const std::shared_ptr<detail::Entry> &entry, quint64 id)
{
    entry->listeners.erase(id);
    scheduleAutoDisposeCheck(*entry);
}

void ProviderContainer::scheduleAutoDisposeCheck(detail::Entry &entry)
{
    if (_destroying || entry.provider->lifetime() != Lifetime::AutoDispose)
        return;
    if (auto shared = sharedOf(&entry))
        _autoDisposeCandidates.push_back(shared);
    // One timer serves all the candidates queued before it fires.
    if (_autoDisposeScheduled)
        return;
    _autoDisposeScheduled = true;
    // Deferred: a value read without watching must stay valid for its reader's statement.
    QTimer::singleShot(0, this, &ProviderContainer::runAutoDisposeChecks);
}

void ProviderContainer::runAutoDisposeChecks()
{
    _autoDisposeScheduled = false;
    // Releasing an entry can queue what it watched, so the loop goes on until the queue is empty.
    // If C watches B and B watches A, all AutoDispose and otherwise unwatched, C goes in the first
    // round, B in the second and A in the third.
    while (!_autoDisposeCandidates.empty()) {
        auto candidates = std::move(_autoDisposeCandidates);
        _autoDisposeCandidates.clear();
        for (const auto &weak : candidates) {
            auto entry = weak.lock();
            // Watched again since it was queued: it stays, and is queued anew when a watcher
            // leaves.
            if (!entry || entry->building || !entry->listeners.empty() || !entry->dependents.empty())
                continue;
            if (sharedOf(entry.get()) != entry)
                continue;
            qCDebug(lcProviders) << "releasing unwatched provider" << entry->provider->name();
            dispose(*entry);
            entry->erase();
        }
    }
}

} // namespace tovira
