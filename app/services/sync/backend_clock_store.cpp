#include "services/sync/backend_clock_store.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace tovira::backend_clock_store {

namespace {

// Beside the watermarks, under a name no backend table has; the offset is held as the instant
// that many microseconds after the epoch.
const QString offsetKey = u"backend_clock_offset"_s;
const QString marginKey = u"backend_clock_margin"_s;

// The file last read, so that a file keeping no offset is read once, not at every edit.
std::atomic<const AppDatabase *> &restoredFrom()
{
    static std::atomic<const AppDatabase *> database = nullptr;
    return database;
}

} // namespace

QCoro::Task<void> restore(AppDatabase &database)
{
    if (restoredFrom() == &database || BackendClock::offsetMicroseconds())
        co_return;
    auto reading = database.getLastPulledAt(offsetKey);
    const std::optional<DateTime> kept = co_await std::move(reading);
    auto readingMargin = database.getLastPulledAt(marginKey);
    const std::optional<DateTime> margin = co_await std::move(readingMargin);
    restoredFrom() = &database;
    // An offset kept without its margin is as coarse as a Date header.
    if (kept)
        BackendClock::restore(
            kept->microsecondsSinceEpoch(), margin ? margin->microsecondsSinceEpoch() : 1'000'000);
}

void forgetRestored()
{
    restoredFrom() = nullptr;
}

QCoro::Task<void> keep(AppDatabase &database)
{
    const std::optional<qint64> offset = BackendClock::offsetMicroseconds();
    if (!offset || !BackendClock::changedSinceKept())
        co_return;
    BackendClock::markKept();
    auto writing = database.setLastPulledAt(offsetKey, DateTime::fromMicrosecondsSinceEpoch(*offset, true));
    co_await std::move(writing);
    auto writingMargin = database.setLastPulledAt(
        marginKey, DateTime::fromMicrosecondsSinceEpoch(BackendClock::marginMicroseconds(), true));
    co_await std::move(writingMargin);
}

QCoro::Task<DateTime> editTime(AppDatabase &database)
{
    auto restoring = restore(database);
    co_await std::move(restoring);
    co_return BackendClock::now(database.clock());
}

} // namespace tovira::backend_clock_store
