#include "services/local_db/pending_changes_total.h"

#include "platform/providers/provider_container.h"
#include "services/local_db/app_database.h"

#include <QCoroSignal>

namespace tovira {

QCoro::Task<qint64> pendingChangesTotal(std::shared_ptr<AppDatabase> database)
{
    // The stream's first value comes only once all thirteen counts have reported; a count that
    // cannot (the database does not open, or closes) ends the wait with its failure.
    detail::ValueSignal arrived;
    std::optional<qint64> total;
    std::exception_ptr failure;
    auto stream = database->watchPendingChangesCount([&](std::exception_ptr unavailable) {
        if (!total && !failure) {
            failure = std::move(unavailable);
            Q_EMIT arrived.changed();
        }
    });
    auto subscription = stream.listen([&](const qint64 &value) {
        if (!total && !failure) {
            total = value;
            Q_EMIT arrived.changed();
        }
    });
    while (!total && !failure)
        co_await qCoro(&arrived, &detail::ValueSignal::changed);
    if (failure)
        std::rethrow_exception(failure);
    co_return *total;
}

} // namespace tovira
