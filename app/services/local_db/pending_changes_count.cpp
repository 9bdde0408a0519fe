#include "services/local_db/pending_changes_count.h"

#include "services/local_db/app_database.h"

#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

struct CountSlots
{
    std::vector<std::optional<qint64>> values;
    std::vector<Subscription> subscriptions;
};

template<class Table>
LiveQuery<qint64> countOf(SelectQuery<Table> query)
{
    // Whole rows are read and counted here, so that each count is the same live query a list
    // of pending rows would be.
    return query.watch().map([](const QList<typename Table::Data> &rows) { return qint64(rows.size()); });
}

} // namespace

SqlExpression pendingRowsFilter(const TableDescription &table)
{
    return !columnEqualsConstant(table.columnNamed(u"local_op"), u"none"_s);
}

SqlExpression waitingLabFileFilter(const LabReportsTableTable &table)
{
    return columnIsNotNull(table.localFilePath()) && columnIsNull(table.filePath());
}

BroadcastStream<qint64> PendingChangesCount::watch(QObject *context, const QList<LiveQuery<qint64>> &counts)
{
    auto state = std::make_shared<CountSlots>();
    state->values.resize(size_t(counts.size()));
    BroadcastStream<qint64> total(context, [state] {
        for (Subscription &subscription : state->subscriptions)
            subscription.cancel();
    });
    const auto emitTotal = total.sink();
    const std::weak_ptr<CountSlots> weak = state;
    for (qsizetype slot = 0; slot < counts.size(); ++slot) {
        state->subscriptions.push_back(counts.at(slot).listen([weak, slot, emitTotal](const qint64 &count) {
            const auto current = weak.lock();
            if (!current)
                return;
            current->values[size_t(slot)] = count;
            qint64 sum = 0;
            for (const auto &value : current->values) {
                if (!value)
                    return;
                sum += *value;
            }
            emitTotal(sum);
        }));
    }
    return total;
}

BroadcastStream<qint64> AppDatabase::watchPendingChangesCount()
{
    const auto pendingOf = pendingRowsFilter;
    const auto &labReports = labReportsTable();
    const QList<LiveQuery<qint64>> counts = {
        countOf(select(patientsTable()).where(pendingOf(patientsTable()))),
        countOf(select(visitsTable()).where(pendingOf(visitsTable()))),
        countOf(select(medicinesTable()).where(pendingOf(medicinesTable()))),
        countOf(select(prescriptionsTable()).where(pendingOf(prescriptionsTable()))),
        countOf(select(prescriptionItemsTable()).where(pendingOf(prescriptionItemsTable()))),
        countOf(select(appointmentsTable()).where(pendingOf(appointmentsTable()))),
        countOf(select(invoicesTable()).where(pendingOf(invoicesTable()))),
        countOf(select(invoiceItemsTable()).where(pendingOf(invoiceItemsTable()))),
        countOf(select(labReports).where(pendingOf(labReports))),
        countOf(select(labReports).where(waitingLabFileFilter(labReports))),
        countOf(select(doctorsTable()).where(pendingOf(doctorsTable()))),
        countOf(select(expensesTable()).where(pendingOf(expensesTable()))),
        countOf(select(medicineDispensesTable()).where(pendingOf(medicineDispensesTable()))),
    };
    return PendingChangesCount::watch(this, counts);
}

} // namespace tovira
