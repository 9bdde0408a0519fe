#include "services/sync/backend_clock_store.h"

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace tovira::backend_clock_store {

namespace {

// Beside the watermarks, under a name no backend table has; the offset is held as the instant
// that many microseconds after the epoch.
const QString offsetKey = u"backend_clock_offset"_s;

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
    restoredFrom() = &database;
    if (kept)
        BackendClock::restore(kept->microsecondsSinceEpoch());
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
}

QCoro::Task<DateTime> editTime(AppDatabase &database)
{
    auto restoring = restore(database);
    co_await std::move(restoring);
    co_return BackendClock::now();
}

} // namespace tovira::backend_clock_store
