/*
 * Keeps one live number of changes not yet pushed by running a COUNT(*) per row filter and adding
 * the latest results. AppDatabase::watchPendingChangesCount builds the list of live counts and
 * hands it to PendingChangesCount::watch, which listens to each one and pushes sums into a single
 * broadcast stream. The latest values and the subscriptions sit in one shared object owned by the
 * stream's cancel callback. The count callbacks hold it weakly, so a result that arrives after it
 * is gone is dropped.
 */
#include "services/local_db/pending_changes_count.h"

#include "services/local_db/app_database.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/sql/figure_query.h"

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Shared state of one total: values[i] belongs to counts.at(i), and the position never changes
// after watch() has sized the vector.
struct CountSlots
{
    // Empty means the count has not reported yet, which is different from a reported 0.
    std::vector<std::optional<qint64>> values;
    std::vector<Subscription> subscriptions;
};

/// A live COUNT(*) of the table's rows matching the filter; the partial indexes serve it.
LiveQuery<qint64> countOf(AppDatabase *database, const TableDescription &table, const SqlExpression &filter)
{
    return FigureQuery(database, table, SqlExpression(u"COUNT(*)"_s, {})).where(filter).watchCount();
}

} // namespace

SqlExpression pendingRowsFilter(const TableDescription &table)
{
    // SQLite takes a partial index only when the query's condition implies the index's own, so an
    // equivalent rewrite of this test can lose the index.
    return !columnEqualsConstant(table.columnNamed(u"local_op"), u"none"_s);
}

SqlExpression pendingRowsOfClinic(const TableDescription &table, const QString &clinicId)
{
    // Beside the pending condition, an index led by the clinic would be taken and walk all of
    // the clinic's rows to find the few pending ones.
    return columnEqualsUnindexed(table.columnNamed(u"clinic_id"), clinicId) && pendingRowsFilter(table);
}

SqlExpression waitingLabFileFilter(const LabReportsTableDescription &table)
{
    // A row with both paths, or with neither, does not match; local_op plays no part here.
    return columnIsNotNull(table.localFilePath()) && columnIsNull(table.filePath());
}

BroadcastStream<qint64> PendingChangesCount::watch(
    QObject *context, const QList<LiveQuery<qint64>> &counts, PendingCountUnavailable unavailable)
{
    auto state = std::make_shared<CountSlots>();
    // Sized before the first listen, because the callbacks index into it by slot.
    state->values.resize(size_t(counts.size()));
    // This capture is the strong reference that keeps the slots alive once watch() has returned.
    BroadcastStream<qint64> total(context, [state] {
        for (Subscription &subscription : state->subscriptions)
            subscription.cancel();
    });
    const auto emitTotal = total.sink();
    // Weak, because the slots hold the subscriptions: a strong reference inside their callbacks
    // would form a cycle.
    const std::weak_ptr<CountSlots> weak = state;
    // The total itself carries no failures; only a count that never gave a value is reported.
    const auto neverCounted = [weak, unavailable](qsizetype slot, std::exception_ptr failure) {
        const auto current = weak.lock();
        // A count that has already given a value keeps it, so its later failure is ignored here.
        // The callback may be empty, and it can run once for each count that fails.
        if (current && !current->values[size_t(slot)] && unavailable)
            unavailable(std::move(failure));
    };
    for (qsizetype slot = 0; slot < counts.size(); ++slot) {
        state->subscriptions.push_back(counts.at(slot).listen(
            [weak, slot, emitTotal](const qint64 &count) {
                const auto current = weak.lock();
                if (!current)
                    return;
                current->values[size_t(slot)] = count;
                qint64 sum = 0;
                // One missing value ends the run without a total. With three counts, 2 and 5 alone
                // emit nothing; a third value of 0 emits 7, and a later change of the first to 3
                // emits 8.
                for (const auto &value : current->values) {
                    if (!value)
                        return;
                    sum += *value;
                }
                emitTotal(sum);
            },
            [neverCounted, slot](std::exception_ptr failure) { neverCounted(slot, std::move(failure)); },
            [neverCounted, slot] {
                // A count that ends without a value raises no error of its own, so one is made
                // here for the caller.
                neverCounted(slot, std::make_exception_ptr(DatabaseStateError(AppDatabase::closedMessage)));
            }));
    }
    return total;
}

BroadcastStream<qint64> AppDatabase::watchPendingChangesCount(PendingCountUnavailable unavailable)
{
    const auto pendingOf = pendingRowsFilter;
    const auto &labReports = labReportsTable();
    // Lab reports are counted twice under different filters: a report that is pending and whose
    // file also waits adds 2 to the total.
    const QList<LiveQuery<qint64>> counts = {
        countOf(this, patientsTable(), pendingOf(patientsTable())),
        countOf(this, visitsTable(), pendingOf(visitsTable())),
        countOf(this, medicinesTable(), pendingOf(medicinesTable())),
        countOf(this, prescriptionsTable(), pendingOf(prescriptionsTable())),
        countOf(this, prescriptionItemsTable(), pendingOf(prescriptionItemsTable())),
        countOf(this, appointmentsTable(), pendingOf(appointmentsTable())),
        countOf(this, invoicesTable(), pendingOf(invoicesTable())),
        countOf(this, invoiceItemsTable(), pendingOf(invoiceItemsTable())),
        countOf(this, labReports, pendingOf(labReports)),
        countOf(this, labReports, waitingLabFileFilter(labReports)),
        countOf(this, doctorsTable(), pendingOf(doctorsTable())),
        countOf(this, expensesTable(), pendingOf(expensesTable())),
        countOf(this, medicineDispensesTable(), pendingOf(medicineDispensesTable())),
    };
    return PendingChangesCount::watch(this, counts, std::move(unavailable));
}

} // namespace tovira
