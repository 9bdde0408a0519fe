/*
 * Builds the SQL for a table of daily row counts and answers range counts from it. The schema
 * statements create the table, fill it from existing rows and add triggers that follow later
 * writes; they must have run before anything is counted. The fill and the triggers share one day
 * formula, so a row is taken off the same day it was added to. A count sums the whole days of its
 * range and asks the counted table itself for the rest.
 */
#include "services/local_db/figure_days.h"

#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_value.h"

#include <QList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// The first text is the key stored in each day row and part of the trigger names. Changing it
// would cut counts off from the rows already stored.
const FigureDays::Figure FigureDays::patients { "patients", "patients_table", "created_at" };
const FigureDays::Figure FigureDays::visits { "visits", "visits_table", "visit_date" };
const FigureDays::Figure FigureDays::prescriptions { "prescriptions", "prescriptions_table",
    "prescription_date" };
const FigureDays::Figure FigureDays::appointments { "appointments", "appointments_table", "scheduled_at" };

namespace {

constexpr qint64 secondsPerDay = 86'400;
// 86,400,000,000, more than 32 bits hold.
constexpr qint64 usPerDay = secondsPerDay * 1'000'000;
/// The day of the rows whose date no day holds: none, not a number, or before 1970. They
/// count in a clinic's total alone; a range reaching before 1970 reads them from the index.
constexpr qint64 noDay = -1;

// Drives the schema. A figure missing here would get neither day rows nor triggers, and its count
// without bounds would be 0.
const FigureDays::Figure *const all[]
    = { &FigureDays::patients, &FigureDays::visits, &FigureDays::prescriptions, &FigureDays::appointments };

QString quoted(const char *name)
{
    return u'"' + QString::fromLatin1(name) + u'"';
}

/// The UTC day of a stored date (whole or fractional seconds since 1970). The whole seconds
/// are divided, not the real: a date a microsecond before midnight stays on its own day.
QString dayOf(const QString &value)
{
    // 86399.999999 is cut to 86399 and falls on day 0, 86400 on day 1, and NULL or -5 on day -1.
    // The type test is needed because SQLite sorts text above every number, so text would pass the
    // >= 0 test.
    return u"(CASE WHEN typeof(%1) IN ('integer', 'real') AND %1 >= 0 THEN CAST(%1 AS INTEGER) / %2 ELSE %3 END)"_s
        .arg(value)
        .arg(secondsPerDay)
        .arg(noDay);
}

// The first row of a day inserts a 1; the next one meets the same key and raises it. Rows without
// a clinic are skipped, since the day table allows no null there.
QString added(const FigureDays::Figure &figure, const QString &row)
{
    return u"INSERT INTO \"figure_days\" (\"figure\", \"clinic_id\", \"day\", \"rows\") SELECT '%1', "
           u"%2.\"clinic_id\", "
           "%3, 1 WHERE %2.\"clinic_id\" IS NOT NULL "
           "ON CONFLICT (\"figure\", \"clinic_id\", \"day\") DO UPDATE SET \"rows\" = \"rows\" + 1;"_s.arg(
               QString::fromLatin1(figure.name), row, dayOf(row + u'.' + quoted(figure.date)));
}

// The counterpart of added. A null clinic equals nothing in SQL, so a row that was not counted is
// not taken off either. A day that falls to 0 keeps its row.
QString removed(const FigureDays::Figure &figure, const QString &row)
{
    return u"UPDATE \"figure_days\" SET \"rows\" = \"rows\" - 1 WHERE \"figure\" = '%1' "
           "AND \"clinic_id\" = %2.\"clinic_id\" AND \"day\" = %3;"_s.arg(
               QString::fromLatin1(figure.name), row, dayOf(row + u'.' + quoted(figure.date)));
}

qint64 firstInteger(const std::vector<SqlRow> &rows)
{
    // SUM over no rows yields NULL, which is not an integer and so counts as 0 too.
    if (rows.empty() || rows.front().size() == 0)
        return 0;
    const auto *value = std::get_if<qint64>(&rows.front().at(0));
    return value ? *value : 0;
}

/// Rows with start <= date < end from the (clinic, date) index; a missing bound bounds nothing.
qint64 indexCount(SqlConnection &connection, const FigureDays::Figure &figure, const QString &clinicId,
    const std::optional<DateTime> &start, const std::optional<DateTime> &end)
{
    const QString date = quoted(figure.date);
    QString sql = u"SELECT COUNT(*) FROM %1 WHERE \"clinic_id\" = ?"_s.arg(quoted(figure.table));
    QList<SqlValue> values { SqlValue(clinicId) };
    // Each placeholder is added together with its value, which keeps the two in the same order.
    if (start) {
        sql += u" AND "_s + date + u" >= ?"_s;
        values.append(toSqlValue(*start));
    }
    if (end) {
        sql += u" AND "_s + date + u" < ?"_s;
        values.append(toSqlValue(*end));
    }
    return firstInteger(connection.select(sql + u';', values));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division cuts toward zero, so a negative quotient with a remainder needs one less: -1 by
    // 86400 gives -1, not 0. Expects a positive b.
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    // Rounds up by flooring the negated value: 1 by 86400 gives 1, and 86400 by 86400 also gives
    // 1.
    return -floorDiv(-a, b);
}

} // namespace

QStringList FigureDays::schemaStatements()
{
    QStringList statements {
        u"CREATE TABLE \"figure_days\" (\"figure\" TEXT NOT NULL, \"clinic_id\" TEXT NOT NULL, "
        "\"day\" INTEGER NOT NULL, \"rows\" INTEGER NOT NULL, "
        "PRIMARY KEY (\"figure\", \"clinic_id\", \"day\")) WITHOUT ROWID;"_s
    };
    for (const Figure *figure : all) {
        const QString name = QString::fromLatin1(figure->name);
        const QString table = quoted(figure->table);
        const QString date = quoted(figure->date);
        // GROUP BY 2, 3 means the second and third result columns, the clinic and the day.
        statements.append(
            u"INSERT INTO \"figure_days\" SELECT '%1', \"clinic_id\", %2, COUNT(*) FROM %3 "
            "WHERE \"clinic_id\" IS NOT NULL GROUP BY 2, 3;"_s.arg(name, dayOf(table + u'.' + date), table));
        statements.append(u"CREATE TRIGGER \"figure_days_%1_insert\" AFTER INSERT ON %2 BEGIN %3 END;"_s.arg(
            name, table, added(*figure, u"new"_s)));
        statements.append(u"CREATE TRIGGER \"figure_days_%1_delete\" AFTER DELETE ON %2 BEGIN %3 END;"_s.arg(
            name, table, removed(*figure, u"old"_s)));
        // Moves a row from its old day or clinic to the new one. IS NOT also sees a change to or
        // from NULL, where <> would yield NULL and leave the trigger idle.
        statements.append(u"CREATE TRIGGER \"figure_days_%1_update\" AFTER UPDATE OF \"clinic_id\", %3 ON %2 "
                          "WHEN old.\"clinic_id\" IS NOT new.\"clinic_id\" OR old.%3 IS NOT new.%3 "
                          "BEGIN %4 %5 END;"_s.arg(
                              name, table, date, removed(*figure, u"old"_s), added(*figure, u"new"_s)));
    }
    return statements;
}

qint64 FigureDays::count(SqlConnection &connection, const Figure &figure, const QString &clinicId,
    std::optional<DateTime> start, std::optional<DateTime> end)
{
    const QString name = QString::fromLatin1(figure.name);
    QString sql = u"SELECT SUM(\"rows\") FROM \"figure_days\" WHERE \"figure\" = ? AND \"clinic_id\" = ?"_s;
    QList<SqlValue> values { SqlValue(name), SqlValue(clinicId) };
    // Takes in day -1 as well, so rows without a usable date count here.
    if (!start && !end)
        return firstInteger(connection.select(sql + u';', values));

    // The whole days inside the range, none before 1970; the part days at its bounds (and
    // whatever lies before 1970) from the index, a day's rows at most at either end.
    const qint64 firstDay
        = start ? std::max<qint64>(0, ceilDiv(start->microsecondsSinceEpoch(), usPerDay)) : 0;
    const qint64 endDay = end ? floorDiv(end->microsecondsSinceEpoch(), usPerDay) : 0;
    // No whole day fits, as from 08:00 to 17:00 on day 10, where firstDay is 11 and endDay 10.
    // Going on would count the overlap of the two end pieces twice.
    if (end && firstDay >= endDay)
        return indexCount(connection, figure, clinicId, start, end);
    sql += u" AND \"day\" >= ?"_s;
    values.append(SqlValue(firstDay));
    if (end) {
        sql += u" AND \"day\" < ?"_s;
        values.append(SqlValue(endDay));
    }
    // From day 10 06:00 to day 14 18:00 this sums days 11 to 13; the index adds day 10 from 06:00
    // and day 14 up to 18:00.
    qint64 total = firstInteger(connection.select(sql + u';', values));
    const DateTime wholeFrom = DateTime::fromSecondsSinceEpoch(firstDay * secondsPerDay);
    // A start at midnight equals wholeFrom and needs no second query. Without a start, wholeFrom
    // is 1970 and the index supplies all that lies before it.
    if (!start || start->microsecondsSinceEpoch() < wholeFrom.microsecondsSinceEpoch())
        total += indexCount(connection, figure, clinicId, start, wholeFrom);
    if (end) {
        const DateTime wholeTo = DateTime::fromSecondsSinceEpoch(endDay * secondsPerDay);
        if (wholeTo.microsecondsSinceEpoch() < end->microsecondsSinceEpoch())
            total += indexCount(connection, figure, clinicId, wholeTo, end);
    }
    return total;
}

} // namespace tovira
