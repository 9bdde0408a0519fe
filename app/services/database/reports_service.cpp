/*
 * Turns backend rows into one summary of figures for a date range, with the counting and adding
 * done here. getSummary builds the filters, and its counts and sums go through readAll, which
 * fetches the matching rows page by page. The reads run one after another, and the first failure
 * ends the whole summary, so no partly filled one is returned. The total patients and the two
 * doctor counts ignore the range.
 */
#include "services/database/reports_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/clock.h"
#include "platform/supabase/supabase_client.h"

#include <QCborArray>
#include <QCborMap>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// One filter of a read, applied to every page.
struct Filter
{
    QString column;
    QString op;
    QString value;
};

/// Every row of the read, page after page until a page comes back empty: the backend may cap
/// an answer below the page asked for, so a short page does not mean the end.
QCoro::Task<QList<QCborMap>> readAll(
    QPointer<SupabaseClient> client, QString table, QString columns, QList<Filter> filters)
{
    QList<QCborMap> rows;
    for (qint64 offset = 0;;) {
        // The client may be destroyed while a page is awaited, so the pointer is tested again
        // before each request.
        if (!client)
            throw AppException(u"The backend client is gone."_s);
        PostgrestQuery query = client->from(table);
        query.select(columns);
        for (const Filter &filter : filters)
            query.filter(filter.column, filter.op, filter.value);
        // A stable order keeps the pages from overlapping.
        query.order(u"id"_s, SortOrder::Descending, NullsOrder::Last)
            .offset(offset)
            .limit(ReportsService::pageSize);
        const QCborValue page = co_await query.get();
        const QCborArray pageRows = page.toArray();
        if (pageRows.isEmpty())
            co_return rows;
        for (const QCborValue &row : pageRows)
            rows.append(row.toMap());
        // Advances by the rows received, not by pageSize. With 1200 rows and a backend cap of 500
        // the offsets are 0, 500, 1000 and 1200, and the last one brings the empty page that ends
        // the loop; steps of 1000 would skip rows 500 to 999.
        offset += pageRows.size();
    }
}

// The end is exclusive, so a row stamped exactly at the boundary of two adjoining ranges counts in
// the later one alone.
QList<Filter> inRange(const QString &column, const DateTime &start, const DateTime &end)
{
    return { { column, u"gte"_s, start.toUtcIso8601String() },
        { column, u"lt"_s, end.toUtcIso8601String() } };
}

double amountOf(const QCborMap &row, const QString &column);

QList<Filter> isActive()
{
    return { Filter { u"is_active"_s, u"eq"_s, u"true"_s } };
}

/// Adds each row's amount to its category (a missing one is "Other"), in the order met.
void addExpenses(ReportsSummary::CategoryTotals &totals, const QList<QCborMap> &rows)
{
    for (const QCborMap &row : rows) {
        const QCborValue category = row.value(u"category"_s);
        // A category that is null or not text joins "Other", along with rows that carry that very
        // name. Rent 100, null 20 and Rent 50 give Rent 150 and Other 20.
        const QString name = category.isString() ? category.toString() : u"Other"_s;
        const double amount = amountOf(row, u"amount"_s);
        auto found = std::find_if(
            totals.begin(), totals.end(), [&name](const auto &entry) { return entry.first == name; });
        if (found == totals.end())
            totals.append({ name, amount });
        else
            found->second += amount;
    }
}

double sumOf(const ReportsSummary::CategoryTotals &totals)
{
    double total = 0.0;
    for (const auto &entry : totals)
        total += entry.second;
    return total;
}

// Counts by fetching the id of each matching row, so the cost grows with the number of rows.
QCoro::Task<qint64> countRows(QPointer<SupabaseClient> client, QString table, QList<Filter> filters)
{
    const QList<QCborMap> rows = co_await readAll(client, std::move(table), u"id"_s, std::move(filters));
    co_return qint64(rows.size());
}

/// A money value of a row; a missing one is 0, anything but a number fails.
double amountOf(const QCborMap &row, const QString &column)
{
    const QCborValue value = row.value(column);
    if (value.isNull() || value.isUndefined())
        return 0.0;
    if (value.isDouble() || value.isInteger())
        return value.toDouble();
    // A number sent as text, such as "12.50", ends here too: the summary fails rather than leaving
    // an amount out.
    throw AppException(u"The backend sent a %1 that is not a number."_s.arg(column));
}

} // namespace

ReportsService::ReportsService(SupabaseClient &client, const Clock &clock)
    : _client(&client)
    , _clock(&clock)
{
}

std::pair<DateTime, DateTime> ReportsService::monthOf(const DateTime &now)
{
    const QDate today = now.localDate();
    // Counting from day 1 keeps addMonths from clamping a day such as the 31st. A day in December
    // gives 1 December and 1 January of the next year.
    const QDate first(today.year(), today.month(), 1);
    return { DateTime::localMidnight(first), DateTime::localMidnight(first.addMonths(1)) };
}

ReportsSummary ReportsService::emptySummary(const DateTime &now)
{
    const auto [start, end] = monthOf(now);
    return ReportsSummary({ .start = start, .end = end });
}

QCoro::Task<ReportsSummary> ReportsService::getSummary(
    std::optional<DateTime> start, std::optional<DateTime> end) const
{
    // The members are read before the first co_await and the later steps use locals only, so a
    // pending read does not depend on this object.
    QPointer<SupabaseClient> client(_client);
    const auto month = monthOf(_clock->now());
    ReportsSummary::Fields f;
    // Each bound falls back on its own: a start given without an end runs to the end of the
    // current month.
    f.start = start.value_or(month.first);
    f.end = end.value_or(month.second);
    try {
        f.newPatients = co_await countRows(client, u"patients"_s, inRange(u"created_at"_s, f.start, f.end));
        f.totalPatients = co_await countRows(client, u"patients"_s, QList<Filter>());
        f.prescriptionsIssued
            = co_await countRows(client, u"prescriptions"_s, inRange(u"prescription_date"_s, f.start, f.end));
        f.visits = co_await countRows(client, u"visits"_s, inRange(u"visit_date"_s, f.start, f.end));

        QList<Filter> paid = inRange(u"created_at"_s, f.start, f.end);
        // Revenue takes paid invoices by the time they were created, whatever the time of payment.
        paid.prepend(Filter { u"status"_s, u"eq"_s, u"paid"_s });
        const QList<QCborMap> invoices = co_await readAll(client, u"invoices"_s, u"total_amount"_s, paid);
        for (const QCborMap &row : invoices)
            f.revenue += amountOf(row, u"total_amount"_s);

        f.appointments
            = co_await countRows(client, u"appointments"_s, inRange(u"scheduled_at"_s, f.start, f.end));
        f.totalDoctors = co_await countRows(client, u"doctors"_s, QList<Filter>());
        f.activeDoctors = co_await countRows(client, u"doctors"_s, isActive());

        const QList<QCborMap> expenses = co_await readAll(
            client, u"expenses"_s, u"category,amount"_s, inRange(u"expense_date"_s, f.start, f.end));
        addExpenses(f.expensesByCategory, expenses);
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
    // Summed from the category totals, not from the rows again, so the total and its breakdown
    // agree.
    f.totalExpenses = sumOf(f.expensesByCategory);
    co_return ReportsSummary(std::move(f));
}

} // namespace tovira
