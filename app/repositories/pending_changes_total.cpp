#include "repositories/pending_changes_total.h"

#include "platform/providers/provider_container.h"
#include "services/local_db/app_database.h"

#include <QCoroSignal>

namespace tovira {

QCoro::Task<qint64> pendingChangesTotal(std::shared_ptr<AppDatabase> database)
{
    // The stream's first value comes only once all thirteen counts have reported.
    auto stream = database->watchPendingChangesCount();
    detail::ValueSignal arrived;
    std::optional<qint64> total;
    auto subscription = stream.listen([&](const qint64 &value) {
        if (!total) {
            total = value;
            Q_EMIT arrived.changed();
        }
    });
    while (!total)
        co_await qCoro(&arrived, &detail::ValueSignal::changed);
    co_return *total;
}

} // namespace tovira
