/*
 * Runs ProviderContainer over small providers that depend on one another and checks when values
 * are built, shared, rebuilt and released. Factories and their dispose callbacks write to a
 * journal through note(), and the tests compare its order or its counts. Each test makes its own
 * container, so built values do not pass between tests, while the providers themselves are shared
 * constants. Unwatched auto-dispose values go only when the event loop turns, so tests call
 * drainEvents() before checking for a release.
 */
#include "platform/providers/provider_container.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A minimal state holder: an int state with a change signal.
class Counter : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] int state() const { return _state; }
    void setState(int state)
    {
        // The signal goes out even when the state is unchanged, so nothing here filters equal
        // values.
        _state = state;
        Q_EMIT stateChanged();
    }
Q_SIGNALS:
    // Signals need moc, and for a class defined in a .cpp file its output has to be included at
    // the end of that file.
    void stateChanged();

private:
    int _state = 0;
};

/// What a test's providers did, in order.
struct Journal
{
    QStringList events;
    int count(const QString &event) const { return static_cast<int>(events.count(event)); }
};

// The shared factories capture nothing, so they reach the running test's journal through this
// pointer. It is null outside a test, and note() then drops the event.
Journal *journal = nullptr;

void note(const QString &event)
{
    if (journal)
        journal->events.append(event);
}

// The second pass gives a turn to work that was queued during the first.
void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct Db
{
    int serial;
};

// Counts on through all tests of the process and is not reset, so tests compare serials with each
// other instead of expecting fixed numbers.
int nextSerial = 0;

// No lifetime is given, so the value stays when nobody watches it. The new serial tells a rebuilt
// database from the old one.
const Provider<std::shared_ptr<Db>> dbProvider { "db", [](Ref &ref) {
                                                    auto db = std::make_shared<Db>(Db { ++nextSerial });
                                                    note(u"build db"_s);
                                                    ref.onDispose([] { note(u"dispose db"_s); });
                                                    return db;
                                                } };

const Provider<int> repoProvider { "repo", [](Ref &ref) {
                                      // Noted before watching the database, so "build repo" comes
                                      // before "build db" when both are built. The order expected
                                      // in the invalidation test rests on this.
                                      note(u"build repo"_s);
                                      ref.onDispose([] { note(u"dispose repo"_s); });
                                      return ref.watch(dbProvider)->serial * 10;
                                  } };

// With serial 3 the repo gives 30 and the view 31. This is the only link of the chain that is
// released when unwatched.
const Provider<int> viewProvider { "view",
    [](Ref &ref) {
        note(u"build view"_s);
        ref.onDispose([] { note(u"dispose view"_s); });
        return ref.watch(repoProvider) + 1;
    },
    Lifetime::AutoDispose };

const ProviderFamily<QString, QString> greetingFamily { "greeting",
    [](Ref &ref, const QString &name) -> QString {
        note(u"build "_s + name);
        // The name is captured by copy because the callback runs long after the factory has
        // returned.
        ref.onDispose([name] { note(u"dispose "_s + name); });
        return u"hello "_s + name;
    },
    Lifetime::AutoDispose };

const Provider<std::shared_ptr<Counter>> counterProvider { "counter", [](Ref &ref) {
                                                              // The value is not used; watching it makes the
                                                              // counter a dependent, so invalidating the database
                                                              // also replaces the holder.
                                                              ref.watch(dbProvider);
                                                              note(u"build counter"_s);
                                                              return makeStateHolder<Counter>();
                                                          } };

const Provider<bool> evenProvider { "even", [](Ref &ref) {
                                       note(u"build even"_s);
                                       // Depends on the number inside the holder, so a state
                                       // change recomputes this provider without replacing the
                                       // counter.
                                       return ref.watchState(counterProvider) % 2 == 0;
                                   } };

const Provider<QString> evenTextProvider { "evenText", [](Ref &ref) {
                                              note(u"build evenText"_s);
                                              return ref.watch(evenProvider) ? u"even"_s : u"odd"_s;
                                          } };

class ProviderContainerTest : public ::testing::Test
{
protected:
    // Set before the test body and cleared after it. Containers are locals of the body, so their
    // last dispose events still reach the journal.
    void SetUp() override { journal = &_journal; }
    void TearDown() override { journal = nullptr; }
    Journal _journal;
};

TEST_F(ProviderContainerTest, CreatesOnFirstReadAndKeepsAliveUntilInvalidated)
{
    ProviderContainer container;
    EXPECT_FALSE(container.exists(dbProvider));
    const int first = container.read(dbProvider)->serial;
    EXPECT_EQ(container.read(dbProvider)->serial, first);
    // Turning the event loop must not release the value, as it was not declared auto-dispose.
    drainEvents();
    EXPECT_TRUE(container.exists(dbProvider));
    EXPECT_EQ(_journal.count(u"build db"_s), 1);
}

TEST_F(ProviderContainerTest, FamilyKeepsOneEntryPerKey)
{
    ProviderContainer container;
    std::vector<QString> seen;
    // The final true asks for the current value at once, which is why both greetings are in seen
    // although nothing changed. Without it, listeners hear only later values.
    auto a = container.listen(
        greetingFamily(u"ana"_s), [&](const QString &v) { seen.push_back(v); }, true);
    auto b = container.listen(
        greetingFamily(u"bo"_s), [&](const QString &v) { seen.push_back(v); }, true);
    EXPECT_EQ(container.read(greetingFamily(u"ana"_s)), u"hello ana"_s);
    EXPECT_EQ(seen, (std::vector<QString> { u"hello ana"_s, u"hello bo"_s }));
    EXPECT_EQ(_journal.count(u"build ana"_s), 1);
    EXPECT_EQ(_journal.count(u"build bo"_s), 1);

    // Releasing one key leaves the other.
    a.close();
    drainEvents();
    EXPECT_EQ(_journal.count(u"dispose ana"_s), 1);
    EXPECT_EQ(_journal.count(u"dispose bo"_s), 0);
    EXPECT_TRUE(container.exists(greetingFamily(u"bo"_s)));
    EXPECT_FALSE(container.exists(greetingFamily(u"ana"_s)));
}

TEST_F(ProviderContainerTest, UnwatchedAutoDisposeIsReleasedAndRebuiltOnNextWatch)
{
    ProviderContainer container;
    {
        // The subscription's scope is the watch: leaving the block ends it, and the view is
        // released in the next turn of the event loop.
        auto subscription = container.listen(viewProvider, [](int) {});
        drainEvents();
        EXPECT_TRUE(container.exists(viewProvider)); // watched: stays
    }
    drainEvents();
    EXPECT_FALSE(container.exists(viewProvider));
    EXPECT_EQ(_journal.count(u"dispose view"_s), 1);
    EXPECT_TRUE(container.exists(repoProvider)) << "kept-alive dependencies stay";

    auto again = container.listen(viewProvider, [](int) {});
    EXPECT_EQ(_journal.count(u"build view"_s), 2);

    // A plain read of an unwatched one stays valid until the event loop turns.
    again.close();
    EXPECT_EQ(container.read(viewProvider), container.read(repoProvider) + 1);
    drainEvents();
    EXPECT_FALSE(container.exists(viewProvider));
}

TEST_F(ProviderContainerTest, InvalidationRebuildsDependentsTransitivelyAndDisposesOldOnes)
{
    ProviderContainer container;
    std::vector<int> views;
    auto subscription = container.listen(viewProvider, [&](int v) { views.push_back(v); });
    const int firstView = container.read(viewProvider);
    _journal.events.clear();

    // Disposal runs from the watched view down to the database. Rebuilding starts at the view too
    // and pulls in the others as it watches them, hence view, repo, db both times.
    container.invalidate(dbProvider);

    // Old values go dependents first, then the new ones are built over the new database.
    EXPECT_EQ(_journal.events,
        (QStringList { u"dispose view"_s, u"dispose repo"_s, u"dispose db"_s, u"build view"_s,
            u"build repo"_s, u"build db"_s }));
    // The listener did not ask for the current value, so its one call comes from the rebuild.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_NE(views.front(), firstView);
    EXPECT_EQ(container.read(viewProvider), views.front());
}

TEST_F(ProviderContainerTest, UnwatchedDependentIsRebuiltLazily)
{
    ProviderContainer container;
    const int before = container.read(repoProvider);
    _journal.events.clear();
    container.invalidate(dbProvider);
    // Nobody listens, so both values are dropped and nothing is built until the next read.
    EXPECT_EQ(_journal.events, (QStringList { u"dispose repo"_s, u"dispose db"_s }));
    EXPECT_FALSE(container.exists(repoProvider));
    EXPECT_NE(container.read(repoProvider), before);
}

TEST_F(ProviderContainerTest, DiamondIsRebuiltOncePerInvalidation)
{
    // Static locals can be named in a lambda without a capture, which the factory of `both` relies
    // on.
    static const Provider<int> left { "left", [](Ref &ref) { return ref.watch(dbProvider)->serial; } };
    static const Provider<int> right { "right", [](Ref &ref) { return -ref.watch(dbProvider)->serial; } };
    static const Provider<int> both { "both", [](Ref &ref) {
                                         note(u"build both"_s);
                                         return ref.watch(left) + ref.watch(right);
                                     } };
    ProviderContainer container;
    std::vector<int> seen;
    auto subscription = container.listen(both, [&](int v) { seen.push_back(v); });
    container.invalidate(dbProvider);
    // One first build and one rebuild, although the database reaches this provider along two
    // paths.
    EXPECT_EQ(_journal.count(u"build both"_s), 2);
    // The sides cancel out, so a mix of serials 1 and 2 would show as 1 or -1. The single 0 also
    // shows that a rebuild after invalidation is reported even if the value is equal.
    EXPECT_EQ(seen, std::vector<int> { 0 }) << "never sees one side old and the other new";
}

TEST_F(ProviderContainerTest, OverridesReplaceValueOrFactoryInOneContainerOnly)
{
    ProviderContainer overridden;
    // The repo is still built by its own factory, over the replaced database: -7 * 10 gives -70.
    overridden.overrideWithValue(dbProvider, std::make_shared<Db>(Db { -7 }));
    overridden.overrideFactory(
        greetingFamily, [](Ref &, const QString &name) -> QString { return u"hi "_s + name; });
    EXPECT_EQ(overridden.read(repoProvider), -70);
    EXPECT_EQ(overridden.read(greetingFamily(u"x"_s)), u"hi x"_s);

    ProviderContainer plain;
    // Built serials start at 1, so a positive one cannot be the override's -7.
    EXPECT_GT(plain.read(dbProvider)->serial, 0);
    EXPECT_EQ(plain.read(greetingFamily(u"x"_s)), u"hello x"_s);
}

TEST_F(ProviderContainerTest, WatchedStateRebuildsOnChangeAndStopsWhereValueIsEqual)
{
    ProviderContainer container;
    std::vector<QString> texts;
    auto subscription = container.listen(evenTextProvider, [&](const QString &t) { texts.push_back(t); });
    // Holding the shared pointer keeps the old counter alive after it is replaced, so that it can
    // be changed once more below.
    auto counter = container.read(counterProvider);
    EXPECT_EQ(container.read(evenTextProvider), u"even"_s);

    counter->setState(1);
    counter->setState(3); // still odd: `even` is recomputed, but nothing above it
    EXPECT_EQ(texts, std::vector<QString> { u"odd"_s });
    // The first build plus one for each setState. The text was built only twice, since going from
    // 1 to 3 leaves `even` false.
    EXPECT_EQ(_journal.count(u"build even"_s), 3);
    EXPECT_EQ(_journal.count(u"build evenText"_s), 2);

    // A replaced holder is followed: the old one no longer drives anything.
    container.invalidate(dbProvider);
    EXPECT_NE(container.read(counterProvider), counter);
    // The new counter starts at 0, which is even again.
    EXPECT_EQ(texts.back(), u"even"_s);
    const int builds = _journal.count(u"build even"_s);
    counter->setState(8);
    EXPECT_EQ(_journal.count(u"build even"_s), builds);
}

TEST_F(ProviderContainerTest, ListenStateFollowsAReplacedHolder)
{
    ProviderContainer container;
    std::vector<int> states;
    // Unlike listen, this reports the current state without being asked, so the first 0 arrives
    // here.
    auto subscription = container.listenState(counterProvider, [&](int s) { states.push_back(s); });
    auto first = container.read(counterProvider);
    first->setState(4);
    container.invalidate(dbProvider);
    first->setState(5); // the released holder is no longer heard
    container.read(counterProvider)->setState(6);
    // The second 0 is the new holder's starting state, reported on replacement. The 5 set on the
    // old one is missing.
    EXPECT_EQ(states, (std::vector<int> { 0, 4, 0, 6 }));
}

TEST_F(ProviderContainerTest, SetPublishesAndStaleRefDoesNothing)
{
    std::optional<Ref> kept;
    // The static provider's factory captures nothing, so it hands its Ref to the test through this
    // pointer.
    static std::optional<Ref> *slot = nullptr;
    slot = &kept;
    static const Provider<int> live { "live",
        [](Ref &ref) {
            *slot = ref;
            ref.set(1); // a live query's first result arrives while building
            return 0;
        },
        Lifetime::AutoDispose };
    ProviderContainer container;
    std::vector<int> seen;
    {
        auto subscription = container.listen(
            live, [&](int v) { seen.push_back(v); }, true);
        kept->set(2);
        // An equal value is not published again, so seen holds a single 2.
        kept->set(2);
        EXPECT_EQ(container.read(live), 2);
    }
    drainEvents();
    EXPECT_FALSE(kept->isActive());
    kept->set(3);
    bool released = false;
    kept->onDispose([&] { released = true; });
    EXPECT_TRUE(released) << "a callback given to a released value runs at once";
    // The 1 set during the build wins over the 0 the factory returns, and the 3 set after the
    // release is not heard.
    EXPECT_EQ(seen, (std::vector<int> { 1, 2 }));
    // The provider outlives this test, so its pointer must not be left aimed at a local that is
    // gone.
    slot = nullptr;
}

TEST_F(ProviderContainerTest, FailingFactoryRethrowsUntilInvalidated)
{
    static bool fail = true;
    static const Provider<int> flaky { "flaky", [](Ref &) {
                                          if (fail)
                                              throw std::runtime_error("no disk");
                                          return 5;
                                      } };
    ProviderContainer container;
    EXPECT_THROW(container.read(flaky), std::runtime_error);
    fail = false;
    // The failure is kept like a value: the factory would succeed now, but it is not run again
    // before the invalidation.
    EXPECT_THROW(container.read(flaky), std::runtime_error);
    container.invalidate(flaky);
    EXPECT_EQ(container.read(flaky), 5);
}

// Suspends for about 5 ms before it returns or throws, so both outcomes arrive after the first
// read and need a running event loop.
QCoro::Task<int> delayed(int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5);
    co_await timer;
    if (value < 0)
        throw std::runtime_error("negative");
    co_return value;
}

TEST_F(ProviderContainerTest, AsyncProviderLoadsThenHoldsValueOrFailure)
{
    static const ProviderFamily<AsyncValue<int>, int> doubled { "doubled",
        asyncFamilyFactory<int, int>(
            [](Ref, int v) -> QCoro::Task<int> { co_return 2 * co_await delayed(v); }) };
    static const Provider<AsyncValue<int>> sum { "sum", asyncFactory<int>([](Ref ref) -> QCoro::Task<int> {
                                                    // Both futures are requested before the first
                                                    // co_await, so both dependencies are known before
                                                    // the task suspends. The result is 2 * 1 + 2 * 2 =
                                                    // 6.
                                                    auto a = ref.watchFuture(doubled(1));
                                                    auto b = ref.watchFuture(doubled(2));
                                                    co_return co_await std::move(a) + co_await std::move(b);
                                                }) };
    ProviderContainer container;
    EXPECT_TRUE(container.read(sum).isLoading());
    EXPECT_EQ(QCoro::waitFor(container.future(sum)), 6);
    EXPECT_EQ(container.read(sum).value(), 6);

    // QCoro::waitFor hangs on a task that throws: catch inside a coroutine instead.
    auto failure = [](QCoro::Task<int> task) -> QCoro::Task<QString> {
        try {
            co_await std::move(task);
        } catch (const std::runtime_error &error) {
            co_return QString::fromUtf8(error.what());
        }
        // Reached only if the task did not throw; the empty text then fails the comparison below.
        co_return QString();
    };
    EXPECT_EQ(QCoro::waitFor(failure(container.future(doubled(-1)))), u"negative"_s);
    // An async failure is held in the AsyncValue, so reading it does not throw as a plain
    // provider's does.
    EXPECT_EQ(container.read(doubled(-1)).errorText(), u"negative"_s);
}

TEST_F(ProviderContainerTest, ContainerEndReleasesEverythingDependentsFirst)
{
    {
        ProviderContainer container;
        auto subscription = container.listen(viewProvider, [](int) {});
        // Clears the build events, so only what the end of the container causes is compared. The
        // subscription is destroyed first, and no event loop turn is needed for the release, which
        // includes the kept-alive values.
        _journal.events.clear();
    }
    EXPECT_EQ(_journal.events, (QStringList { u"dispose view"_s, u"dispose repo"_s, u"dispose db"_s }));
}

} // namespace
} // namespace tovira

#include "provider_container_test.moc"
