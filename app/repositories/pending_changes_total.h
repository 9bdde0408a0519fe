#pragma once

#include <QCoroTask>

#include <memory>

namespace tovira {

class AppDatabase;

/// The full total of local changes not yet pushed, read once: never a value taken before every
/// one of the counts has reported.
QCoro::Task<qint64> pendingChangesTotal(std::shared_ptr<AppDatabase> database);

} // namespace tovira
