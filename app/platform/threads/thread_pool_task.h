#pragma once

#include <QCoroTask>

#include <functional>

namespace tovira {

/// Runs the work on the global thread pool and resumes the awaiting coroutine on its own thread
/// once the work has ended; what the work threw is thrown there. The work must not touch
/// objects of the awaiting thread that may change or go meanwhile.
QCoro::Task<void> runOnThreadPool(std::function<void()> work);

} // namespace tovira
