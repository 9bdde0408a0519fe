/*
 * Works out a clinic's dashboard and report numbers: counts, sums and short lists read from the
 * local tables. The one-time figures are tasks that read and end; the watched ones return live
 * queries over the tables they read. Sums go through TOTAL, and grouped rows become pairs in the
 * order the query gives them. "Today" comes from the database's clock, and the watched figures of
 * today take it inside the function that makes their query, so that the day is not fixed when the
 * watch is set up. Counts over long periods use the day counts instead of walking the rows.
 */
#include "services/local_db/app_database.h"

#include "services/local_db/figure_days.h"
#include "services/local_db/sql/figure_query.h"

#include <QDate>

#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// 30 × 24 × 60 × 60 seconds. It is elapsed time, not calendar days, so a window made with it
// starts at the present time of day and not at a midnight.
constexpr qint64 thirtyDaysInSeconds = 2'592'000;
// Today is one of these days. The number of day bounds, count columns and result entries all
// follow from it.
constexpr int chartDays = 14;

// The clock is read at each call, so a result kept past midnight names the day before.
DateTime todayMidnight(const Clock &clock)
{
    return DateTime::localMidnight(clock.now().localDate());
}

// The day is added to the calendar date before midnight is taken. Adding 24 hours to today's
// midnight would miss the next one on a day of 23 or 25 hours.
DateTime tomorrowMidnight(const Clock &clock)
{
    return DateTime::localMidnight(clock.now().localDate().addDays(1));
}

/// start <= column < end
SqlExpression columnWithin(const ColumnDescription &column, const DateTime &start, const DateTime &end)
{
    // The end is left out so that adjoining ranges share no row: an appointment at exactly
    // tomorrow's midnight belongs to tomorrow and not to today as well.
    return columnAtLeast(column, start) && columnBelow(column, end);
}

/// "COUNT(*)" as a select list without values.
SqlExpression countAll()
{
    return SqlExpression(u"COUNT(*)"_s, {});
}

/// The engine's TOTAL of a column: a real, 0.0 over no row.
SqlExpression totalOf(const ColumnDescription &column)
{
    // SUM would give NULL over no row, which is why a clinic without invoices still reads as 0.0
    // here.
    return SqlExpression(u"TOTAL("_s + column.qualifiedName() + u')', {});
}

/// The rows of a grouped figure as (key, count) pairs, in the order the query gives them.
OrderedCounts countsOf(const std::vector<SqlRow> &rows)
{
    // The query must select the key as its first column and the count as its second.
    OrderedCounts counts;
    for (const SqlRow &row : rows)
        counts.append({ readText(row.at(0), u"key"), readInteger(row.at(1), u"count") });
    return counts;
}

// The first column of the first row as a real, for a query that selects a single total.
double firstReal(const std::vector<SqlRow> &rows)
{
    return rows.empty() ? 0.0 : readReal(rows.front().at(0), u"total");
}

} // namespace

// Gives two entries in a fixed order, the clinic's patients in all and those since today's local
// midnight.
QCoro::Task<OrderedCounts> AppDatabase::patientDashboardStats(QString clinicId)
{
    // The total from the day counts, without a pass over the clinic's patients.
    auto counted
        = readAway<std::pair<qint64, qint64>>([clinicId, today = todayMidnight(clock())](SqlConnection &connection) {
              // Both counts are taken in one read on the same connection. Today's midnight is
              // worked out before the read starts and handed in by value.
              return std::pair { FigureDays::count(connection, FigureDays::patients, clinicId),
                  FigureDays::count(connection, FigureDays::patients, clinicId, today) };
          });
    const auto [total, newToday] = co_await std::move(counted);
    co_return OrderedCounts { { u"totalPatients"_s, total }, { u"newPatientsToday"_s, newToday } };
}

// The range has a lower bound alone. Midnight is read once, at the call, and the task of the count
// is returned directly without a coroutine of its own.
QCoro::Task<qint64> AppDatabase::todayVisitsCountLocal(QString clinicId)
{
    const auto &t = visitsTable();
    return FigureQuery(this, t, countAll())
        .where(columnEquals(t.clinicId(), clinicId) && columnAtLeast(t.visitDate(), todayMidnight(clock())))
        .count();
}

// Counts the visits of the last thirty days by type, with the types in the order of their earliest
// row in that window, not by size or name.
QCoro::Task<OrderedCounts> AppDatabase::visitTypeCounts(QString clinicId)
{
    // At 15:00 today the window opens at 15:00 UTC-equivalent time thirty days back, so visits
    // earlier on that first day are left out.
    const DateTime since = clock().now().addSecs(-thirtyDaysInSeconds);
    const auto &t = visitsTable();
    const QString type = t.visitType().qualifiedName();
    // A missing and an empty type fall into one group. Rows with NULL, '' and 'Checkup' give two
    // entries: 'Unspecified' with 2 and 'Checkup' with 1. The same text is selected and grouped
    // by, so the label and the grouping cannot differ.
    const QString key = u"CASE WHEN "_s + type + u" IS NULL OR "_s + type
        + u" = '' THEN 'Unspecified' ELSE "_s + type + u" END"_s;
    // The smallest row id of a group is where a scan of the table first meets that type.
    auto read = FigureQuery(this, t, SqlExpression(key + u", COUNT(*)"_s, {}))
                    .where(columnEquals(t.clinicId(), clinicId) && columnAtLeast(t.visitDate(), since))
                    .groupBy(key, u"MIN("_s + quoteIdentifier(t.aliasedName()) + u".\"rowid\")"_s)
                    .get();
    co_return countsOf(co_await std::move(read));
}

// Gives fourteen entries, oldest day first and today last. A day without appointments is present
// with 0, so a chart needs no gap filling.
QCoro::Task<QList<std::pair<DateTime, qint64>>> AppDatabase::appointmentsPerDay(QString clinicId)
{
    // 1 - 14 is -13, which makes today the fourteenth day: on the 20th the first day is the 7th.
    const QDate firstDay = clock().now().localDate().addDays(1 - chartDays);
    const auto &t = appointmentsTable();
    const QString at = t.scheduledAt().qualifiedName();
    // One count per local day, all in one pass over the range of the (clinic, scheduled) index;
    // the day bounds come from the program's own calendar, clock changes included.
    QList<DateTime> bounds;
    // One bound more than there are days, since day i ends where day i + 1 begins. The fifteenth
    // is tomorrow's midnight, which closes today.
    for (int i = 0; i <= chartDays; ++i)
        bounds.append(DateTime::localMidnight(firstDay.addDays(i)));
    QStringList columns;
    QList<SqlValue> values;
    for (int i = 0; i < chartDays; ++i) {
        // The CASE has no ELSE, so an appointment outside the day gives NULL, which COUNT passes
        // over.
        columns.append(u"COUNT(CASE WHEN "_s + at + u" >= ? AND "_s + at + u" < ? THEN 1 END)"_s);
        // The values must follow the order of the placeholders: column i takes its start and then
        // its end, values 2i and 2i + 1 of the list.
        values << toSqlValue(bounds.at(i)) << toSqlValue(bounds.at(i + 1));
    }
    auto read = FigureQuery(this, t, SqlExpression(columns.join(u", "_s), values))
                    .where(columnEquals(t.clinicId(), clinicId)
                        && columnWithin(t.scheduledAt(), bounds.first(), bounds.last()))
                    .get();
    const std::vector<SqlRow> rows = co_await std::move(read);
    QList<std::pair<DateTime, qint64>> days;
    // Column i of the single result row was built from bound i, so the same index joins a day to
    // its count.
    for (int i = 0; i < chartDays; ++i)
        days.append({ bounds.at(i), rows.empty() ? 0 : readInteger(rows.front().at(i), u"count") });
    co_return days;
}

// The query is passed as a function that makes it, because a ready query would carry the midnights
// of the moment the watch was set up.
LiveQuery<qint64> AppDatabase::watchTodayAppointmentsCount(QString clinicId)
{
    const auto &t = appointmentsTable();
    return FigureQuery::watchMade<qint64>(
        this, t.actualTableName(),
        [this, clinicId] {
            const auto &t = appointmentsTable();
            return FigureQuery(this, t, countAll())
                .where(columnEquals(t.clinicId(), clinicId)
                    && columnWithin(t.scheduledAt(), todayMidnight(clock()), tomorrowMidnight(clock())));
        },
        &FigureQuery::firstInteger);
}

// An invoice counts by its issue time and its present status: one issued yesterday and paid today
// adds nothing to today's figure.
LiveQuery<double> AppDatabase::watchTodayRevenue(QString clinicId)
{
    const auto &t = invoicesTable();
    return FigureQuery::watchMade<double>(
        this, t.actualTableName(),
        [this, clinicId] {
            const auto &t = invoicesTable();
            return FigureQuery(this, t, totalOf(t.totalAmount()))
                .where(columnEquals(t.clinicId(), clinicId) && columnEquals(t.status(), u"paid"_s)
                    && columnWithin(t.issuedAt(), todayMidnight(clock()), tomorrowMidnight(clock())));
        },
        &firstReal);
}

// Covers the clinic's invoices of any date. A status that no invoice has is missing from the list
// instead of standing there with 0.0.
LiveQuery<QList<std::pair<QString, double>>> AppDatabase::watchInvoiceTotalsByStatus(QString clinicId)
{
    // From the (clinic, status, issued, total) index alone, without reading an invoice's row.
    const auto &t = invoicesTable();
    return FigureQuery::watchMade<QList<std::pair<QString, double>>>(
        this, t.actualTableName(),
        [this, clinicId] {
            const auto &t = invoicesTable();
            const SqlExpression statusAndTotal(
                t.status().qualifiedName() + u", "_s + totalOf(t.totalAmount()).sql(), {});
            // Grouping and ordering use the same column, so the totals come sorted by status.
            return FigureQuery(this, t, statusAndTotal)
                .where(columnEquals(t.clinicId(), clinicId))
                .groupBy(t.status().qualifiedName(), t.status().qualifiedName());
        },
        [](const std::vector<SqlRow> &rows) {
            QList<std::pair<QString, double>> totals;
            totals.reserve(qsizetype(rows.size()));
            for (const SqlRow &row : rows)
                totals.append({ readText(row.at(0), u"status"), readReal(row.at(1), u"total") });
            return totals;
        });
}

// The range is the caller's and stays as given for the life of the query, unlike the figures of
// today. The left join keeps a visit whose patient has no local row, and the conversion then puts
// a fixed text in place of the name.
LiveQuery<QList<FollowUpWithPatient>> AppDatabase::watchUpcomingFollowUps(
    QString clinicId, DateTime from, DateTime to)
{
    const auto &t = visitsTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId) && columnIsNotNull(t.followUpDate())
            && columnBetween(t.followUpDate(), from, to))
        .orderBy(t.followUpDate())
        .watch()
        .map([](const auto &rows) {
            QList<FollowUpWithPatient> result;
            result.reserve(rows.size());
            for (const auto &row : rows)
                result.append({ row.joined ? row.joined->fullName : u"Unknown Patient"_s, row.main });
            return result;
        });
}

namespace {

// Shared by the low-stock list and its count so that the two agree. Stock equal to the threshold
// is already low: with a threshold of 10, a stock of 10 matches and 11 does not. A medicine
// without a threshold never matches.
SqlExpression lowStockFilter(const MedicinesTableDescription &t, const QString &clinicId)
{
    return columnEquals(t.clinicId(), clinicId) && columnEquals(t.isActive(), true)
        && columnIsNotNull(t.lowStockThreshold())
        && columnAtMostColumn(t.stockQuantity(), t.lowStockThreshold());
}

} // namespace

LiveQuery<QList<MedicinesTableData>> AppDatabase::watchLowStockMedicines(QString clinicId)
{
    // By name, the first made first between equal names: rewriting a row moves it in the table,
    // not in the list.
    const auto &t = medicinesTable();
    return select(t)
        .where(lowStockFilter(t, clinicId))
        .orderBy(t.medicineName())
        .orderBy(t.createdAt())
        .watch();
}

// Lists medicines that have a threshold, whatever their stock, and stops after the first `count`
// by name.
LiveQuery<QList<MedicinesTableData>> AppDatabase::watchTrackedMedicines(QString clinicId, int count)
{
    const auto &t = medicinesTable();
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId) && columnIsNotNull(t.lowStockThreshold()))
        .orderBy(t.medicineName())
        .limit(count)
        .watch();
}

// Gives the number of medicines in all and the number not disabled. The second is a subtraction:
// 120 medicines with 5 disabled give (120, 115).
LiveQuery<std::pair<qint64, qint64>> AppDatabase::watchMedicineCounts(QString clinicId)
{
    // All from the (clinic, name) index, the disabled from their partial index, whose condition
    // the second count states as it is written there; no medicine's row is read.
    const auto &t = medicinesTable();
    // This part stands twice in the statement, each time with its own placeholder, which is why
    // the clinic id is bound twice below.
    const QString from = u" FROM "_s + quoteIdentifier(t.actualTableName()) + u" WHERE "_s
        + quoteIdentifier(t.clinicId().name()) + u" = ?"_s;
    const QString sql = u"SELECT (SELECT COUNT(*)"_s + from + u"), (SELECT COUNT(*)"_s + from + u" AND "_s
        + quoteIdentifier(t.isActive().name()) + u" = 0);"_s;
    // The statement is hand-written text, so the table to follow is named here.
    return LiveQuery<std::pair<qint64,
        qint64>>::reading(this, { t.actualTableName() }, [sql, clinicId](SqlConnection &connection) {
        const std::vector<SqlRow> rows = connection.select(sql, { SqlValue(clinicId), SqlValue(clinicId) });
        const qint64 all = rows.empty() ? 0 : readInteger(rows.front().at(0), u"total");
        const qint64 disabled = rows.empty() ? 0 : readInteger(rows.front().at(1), u"disabled");
        return std::pair { all, all - disabled };
    });
}

LiveQuery<qint64> AppDatabase::watchLowStockCount(QString clinicId)
{
    const auto &t = medicinesTable();
    return FigureQuery(this, t, countAll()).where(lowStockFilter(t, clinicId)).watchCount();
}

// A missing bound is filled in on its own, from the current local month. On 15 March without
// bounds the period runs from 1 March 00:00 up to, but not including, 1 April 00:00; with a start
// alone, it still ends at 1 April.
QCoro::Task<ReportsSummary> AppDatabase::localReportsSummary(
    QString clinicId, std::optional<DateTime> start, std::optional<DateTime> end)
{
    const QDate today = clock().now().localDate();
    const QDate monthStart(today.year(), today.month(), 1);
    ReportsSummary::Fields f;
    f.start = start.value_or(DateTime::localMidnight(monthStart));
    f.end = end.value_or(DateTime::localMidnight(monthStart.addMonths(1)));

    // The counts in one read, from the day counts and the part days at the bounds; a walk of
    // the (clinic, date) indexes over years would read most of a large clinic's file.
    auto counted = readAway<std::array<qint64, 5>>(
        [clinicId, start = f.start, end = f.end](SqlConnection &connection) {
            // The order of these counts is the order in which they are taken out by index below;
            // the two must change together. The first has no bounds and covers the clinic's
            // patients of any date.
            return std::array<qint64, 5> {
                FigureDays::count(connection, FigureDays::patients, clinicId),
                FigureDays::count(connection, FigureDays::patients, clinicId, start, end),
                FigureDays::count(connection, FigureDays::prescriptions, clinicId, start, end),
                FigureDays::count(connection, FigureDays::visits, clinicId, start, end),
                FigureDays::count(connection, FigureDays::appointments, clinicId, start, end),
            };
        });
    const std::array<qint64, 5> counts = co_await std::move(counted);
    f.totalPatients = counts[0];
    f.newPatients = counts[1];
    f.prescriptionsIssued = counts[2];
    f.visits = counts[3];
    f.appointments = counts[4];
    const auto &invoices = invoicesTable();
    // Revenue counts paid invoices by issue time, the same rule as today's revenue.
    auto revenue
        = FigureQuery(this, invoices, totalOf(invoices.totalAmount()))
              .where(columnEquals(invoices.clinicId(), clinicId) && columnEquals(invoices.status(), u"paid"_s)
                  && columnWithin(invoices.issuedAt(), f.start, f.end))
              .get();
    f.revenue = firstReal(co_await std::move(revenue));
    const auto &doctors = doctorsTable();
    // The CASE gives NULL for a doctor who is not active, so the second count skips that row: six
    // doctors with two inactive give 6 and 4. The period does not apply to doctors.
    const SqlExpression doctorCounts(
        u"COUNT(*), COUNT(CASE WHEN "_s + doctors.isActive().qualifiedName() + u" THEN 1 END)"_s, {});
    auto doctorRows
        = FigureQuery(this, doctors, doctorCounts).where(columnEquals(doctors.clinicId(), clinicId)).get();
    const std::vector<SqlRow> doctorFigures = co_await std::move(doctorRows);
    if (!doctorFigures.empty()) {
        f.totalDoctors = readInteger(doctorFigures.front().at(0), u"total");
        f.activeDoctors = readInteger(doctorFigures.front().at(1), u"active");
    }
    const auto &expenses = expensesTable();
    const QString category = expenses.category().qualifiedName();
    // Categories in the order a scan of the table first meets them.
    auto byCategory
        = FigureQuery(
            this, expenses, SqlExpression(category + u", "_s + totalOf(expenses.amount()).sql(), {}))
              .where(columnEquals(expenses.clinicId(), clinicId)
                  && columnWithin(expenses.expenseDate(), f.start, f.end))
              .groupBy(category, u"MIN("_s + quoteIdentifier(expenses.aliasedName()) + u".\"rowid\")"_s)
              .get();
    for (const SqlRow &row : co_await std::move(byCategory))
        f.expensesByCategory.append({ readText(row.at(0), u"category"), readReal(row.at(1), u"amount") });
    // The total is added up from the category sums instead of being queried, so it agrees with the
    // list beside it.
    for (const auto &entry : f.expensesByCategory)
        f.totalExpenses += entry.second;
    co_return ReportsSummary(std::move(f));
}

} // namespace tovira
