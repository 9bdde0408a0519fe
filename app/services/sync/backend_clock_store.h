#pragma once

#include "core/utils/backend_clock.h"
#include "services/local_db/app_database.h"

#include <QCoroTask>

namespace tovira {

/// Keeps the backend clock's offset in the local file, so that edits made after a restart and
/// before the backend answers again are stamped in backend time too.
namespace backend_clock_store {

/// Puts back the offset kept in the file, once per program start (an offset already learned
/// from the backend wins).
QCoro::Task<void> restore(AppDatabase &database);
/// Reads the file again at the next restore, as after a new program start (tests).
void forgetRestored();
/// Writes the offset into the file when it changed since it was kept.
QCoro::Task<void> keep(AppDatabase &database);
/// The current instant in backend time, the kept offset restored first: the time a local edit
/// is stamped with.
QCoro::Task<DateTime> editTime(AppDatabase &database);

} // namespace backend_clock_store

} // namespace tovira
