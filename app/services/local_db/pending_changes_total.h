#pragma once

#include <QCoroTask>

#include <memory>

namespace tovira {

class AppDatabase;

/// The full total of local changes not yet pushed, read once: never a value taken before every
/// one of the counts has reported. Fails with the database's failure when a count cannot report
/// (the file does not open, or the database closes meanwhile).
QCoro::Task<qint64> pendingChangesTotal(std::shared_ptr<AppDatabase> database);

} // namespace tovira
