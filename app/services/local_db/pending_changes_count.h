#pragma once

#include "services/local_db/sql/broadcast_stream.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/tables/lab_reports_table.h"

#include <QList>

#include <exception>
#include <functional>

namespace tovira {

/// Rows whose pending operation is not "none", written as the negation of equality with "none"
/// so that the table's partial pending index serves it.
[[nodiscard]] SqlExpression pendingRowsFilter(const TableDescription &table);
/// The clinic's pending rows, the ones a push sends: read through the pending index alone, never
/// by walking every row of the clinic.
[[nodiscard]] SqlExpression pendingRowsOfClinic(const TableDescription &table, const QString &clinicId);
/// Lab reports whose file waits in the local cache: a local file path and no storage path.
[[nodiscard]] SqlExpression waitingLabFileFilter(const LabReportsTableDescription &table);

/// Called when a count fails, or ends with its database, before it ever gave a value: no total
/// can come then, and a caller waiting for one learns why.
using PendingCountUnavailable = std::function<void(std::exception_ptr failure)>;

/// Sums live counts into one broadcast total. The counts are listened to at once; the first
/// total comes when every count has given a value, and each later value of any count gives a
/// new total. A failed run of a count leaves its last value in place. When the last listener of
/// the total cancels, the counts are cancelled in order.
class PendingChangesCount
{
public:
    [[nodiscard]] static BroadcastStream<qint64> watch(
        QObject *context, const QList<LiveQuery<qint64>> &counts, PendingCountUnavailable unavailable = {});
};

} // namespace tovira
