#include "services/local_db/sql/followed_list_read.h"

#include <QThread>

#include <algorithm>
#include <mutex>

namespace tovira {

namespace {

Q_GLOBAL_STATIC(QThreadPool, piecesPool)

} // namespace

QThreadPool *followedListPieces()
{
    // The reading thread steps the statement and the rest of the machine makes the rows, up to
    // three threads: the process has four allocator heaps, and the reading and interface threads
    // allocate too.
    static std::once_flag sized;
    std::call_once(sized, [] {
        piecesPool()->setObjectName(QStringLiteral("followed list rows"));
        piecesPool()->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    });
    return piecesPool();
}

} // namespace tovira
