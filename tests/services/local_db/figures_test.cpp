/*
 * Checks the figures a clinic's dashboard and reports show, mostly at the exact instants where a
 * day, month or range begins and ends. Figures writes a few rows dated by hand and compares with
 * literal answers. RangeFigures writes some three hundred dates in each of three time zones and
 * compares with COUNT queries over the same rows, again after each round of writes. Where a figure
 * depends on the current time, the test sets f.now before asking for it.
 */
#include "sql_test_database.h"

#include "services/local_db/figure_days.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

DateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return DateTime::fromLocal(QDate(y, m, d), QTime(h, min, s));
}

class Figures : public ::testing::Test
{
protected:
    int n = 0;
    QString nextId() { return u"id"_s + QString::number(++n); }

    void addPatient(const DateTime &created, const QString &clinic = u"c1"_s)
    {
        test::await(
            db.upsertRow(db.patientsTable(), test::patientRow(nextId(), clinic, u"P"_s, u"1"_s, created)));
    }
    void addVisit(const DateTime &date, std::optional<QString> type = std::nullopt,
        std::optional<DateTime> followUp = std::nullopt, const QString &patient = u"p1"_s)
    {
        auto visit = VisitsTableCompanion::insert({ .id = nextId(),
            .clinicId = u"c1"_s,
            .patientId = patient,
            .visitDate = date,
            .createdAt = date,
            .updatedAt = date });
        visit.visitType = type;
        visit.followUpDate = followUp;
        test::await(db.upsertRow(db.visitsTable(), visit));
    }
    void addAppointment(const DateTime &at, const QString &status = u"scheduled"_s)
    {
        auto appointment = AppointmentsTableCompanion::insert({ .id = nextId(),
            .clinicId = u"c1"_s,
            .patientId = u"p1"_s,
            .scheduledAt = at,
            .createdAt = at,
            .updatedAt = at });
        appointment.status = status;
        test::await(db.upsertRow(db.appointmentsTable(), appointment));
    }

    test::QueriesFixture f;
    // Bound to the database inside f, so f has to stay declared first: members are initialised in
    // declaration order.
    AppDatabase &db = *f.db;
};

// Of the two c1 patients, the one made at 00:00:00 is new today and the one made at 23:59:59 the
// evening before is not; the c2 patient enters neither figure.
TEST_F(Figures, TodayStartsAtLocalMidnight)
{
    f.now = local(2026, 3, 20, 10);
    addPatient(local(2026, 3, 20));
    addPatient(local(2026, 3, 19, 23, 59, 59));
    addPatient(local(2026, 3, 20, 9), u"c2"_s);
    EXPECT_EQ(test::await(db.patientDashboardStats(u"c1"_s)),
        (OrderedCounts { { u"totalPatients"_s, 2 }, { u"newPatientsToday"_s, 1 } }));

    addVisit(local(2026, 3, 20));
    // Two days ahead and still counted: the figure has a lower bound at midnight but no upper one,
    // so 20 and 22 March give 2.
    addVisit(local(2026, 3, 22, 8));
    addVisit(local(2026, 3, 19, 23, 59, 59));
    EXPECT_EQ(test::await(db.todayVisitsCountLocal(u"c1"_s)), 2);
    EXPECT_EQ(test::await(db.todayVisitsCountLocal(u"empty"_s)), 0);
}

TEST_F(Figures, VisitTypesOfTheLastThirtyDaysAcrossAClockChange)
{
    // 30 days before 2 April 10:00 lies before the change to summer time of 29 March.
    f.now = local(2026, 4, 2, 10);
    // This is 30 × 86,400 seconds of elapsed time, not thirty calendar days. Counted back from
    // 10:00 summer time it reaches 3 March 09:00 standard time, so the visit at 09:00:01 is in; a
    // bound at 10:00 on that date would drop it and leave Walk-in at 1.
    const qint64 thirtyDays = 2'592'000;
    addVisit(f.now.addSecs(-thirtyDays + 1), u"Walk-in"_s);
    addVisit(f.now.addSecs(-thirtyDays - 1), u"Referral"_s);
    addVisit(f.now.addSecs(-60), std::nullopt);
    // An empty type joins the missing one under Unspecified, giving 2, while a single space stays
    // a type of its own: nothing is trimmed.
    addVisit(f.now.addSecs(-50), u""_s);
    addVisit(f.now.addSecs(-40), u" "_s);
    addVisit(f.now.addSecs(-30), u"Walk-in"_s);
    EXPECT_EQ(test::await(db.visitTypeCounts(u"c1"_s)),
        (OrderedCounts { { u"Walk-in"_s, 2 }, { u"Unspecified"_s, 2 }, { u" "_s, 1 } }));
    EXPECT_TRUE(test::await(db.visitTypeCounts(u"empty"_s)).isEmpty());
}

TEST_F(Figures, AppointmentsPerLocalDayOverFourteenDaysWithADaylightSavingChange)
{
    f.now = local(2026, 4, 2, 10);
    addAppointment(local(2026, 3, 29, 0, 30));
    addAppointment(local(2026, 3, 29, 23, 30), u"cancelled"_s);
    // Because of the lost hour this lies 239 hours after the first day's midnight. Dividing by 24
    // hours would give index 9, the 29th; by the calendar it belongs at index 10.
    addAppointment(local(2026, 3, 30));
    addAppointment(local(2026, 4, 2, 23, 59));
    addAppointment(local(2026, 4, 3, 9)); // tomorrow: read, counted nowhere
    addAppointment(local(2026, 3, 19, 12)); // 14 calendar days ago
    addAppointment(local(2026, 3, 20)); // the first day's midnight
    const auto days = test::await(db.appointmentsPerDay(u"c1"_s));
    ASSERT_EQ(days.size(), 14);
    EXPECT_EQ(days.first().first, local(2026, 3, 20));
    EXPECT_EQ(days.last().first, local(2026, 4, 2));
    QList<qint64> counts;
    for (const auto &day : days) {
        // Steps of 24 hours would start the days after the clock change at 01:00 instead of at
        // their own midnight.
        EXPECT_EQ(day.first.toQDateTime().time(), QTime(0, 0));
        counts.append(day.second);
    }
    // Index 0 is 20 March, 9 the 29th, 10 the 30th and 13 is 2 April. The cancelled appointment
    // counts like the others; those of 19 March and 3 April fall outside, so five of the seven
    // appear.
    EXPECT_EQ(counts, (QList<qint64> { 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 1 }));
}

TEST_F(Figures, FollowUpBoundsAndLowStockAreInclusive)
{
    const DateTime from = local(2026, 3, 1);
    const DateTime to = local(2026, 4, 1);
    // No patient with this id is written, so the visit must survive the join and show the
    // placeholder name.
    addVisit(local(2026, 3, 10), std::nullopt, from, u"missing"_s);
    addVisit(local(2026, 3, 10), std::nullopt, to);
    // One second past the end is out, while the follow-up at exactly the end is in. The next visit
    // has no follow-up date and is left out as well.
    addVisit(local(2026, 3, 10), std::nullopt, to.addSecs(1));
    addVisit(local(2026, 3, 10));
    test::await(
        db.upsertRow(db.patientsTable(), test::patientRow(u"p1"_s, u"c1"_s, u"Amina"_s, u"1"_s, from)));
    const auto followUps = test::await(db.watchUpcomingFollowUps(u"c1"_s, from, to).first());
    ASSERT_EQ(followUps.size(), 2);
    EXPECT_EQ(followUps[0].patientName, u"Unknown Patient"_s);
    EXPECT_EQ(followUps[1].patientName, u"Amina"_s);
    EXPECT_EQ(followUps[1].visit.followUpDate, to);

    struct Stock
    {
        qint64 stock;
        std::optional<qint64> threshold;
        bool active;
        bool low;
    };
    // Low means active, with a threshold, and stock at or below it: 5 of 5, 0 of 0 and -2 of 0.
    // Stock of 6 is above 5, a missing threshold does not make even 0 low, and the inactive
    // medicine is passed over though 1 is below 5.
    const QList<Stock> stocks = { { 5, 5, true, true }, { 0, 0, true, true }, { -2, 0, true, true },
        { 6, 5, true, false }, { 0, std::nullopt, true, false }, { 1, 5, false, false } };
    QStringList expected;
    for (const Stock &s : stocks) {
        const QString id = nextId();
        auto medicine = MedicinesTableCompanion::insert(
            { .id = id, .clinicId = u"c1"_s, .medicineName = id, .createdAt = from, .updatedAt = from });
        medicine.stockQuantity = s.stock;
        medicine.lowStockThreshold = s.threshold;
        medicine.isActive = s.active;
        test::await(db.upsertRow(db.medicinesTable(), medicine));
        if (s.low)
            expected.append(id);
    }
    QStringList low;
    for (const auto &row : test::await(db.watchLowStockMedicines(u"c1"_s).first()))
        low.append(row.id);
    // Sorting both lists leaves the order of the query's rows out of the comparison.
    low.sort();
    expected.sort();
    EXPECT_EQ(low, expected);
}

TEST_F(Figures, ReportsSummaryDefaultsToTheLocalMonthAcrossTheYearEnd)
{
    f.now = local(2026, 12, 15, 12);
    // Read before any row is written, an empty clinic gives zeros and no categories. Without
    // bounds the range is the local month of f.now with its end excluded.
    const auto empty = test::await(db.localReportsSummary(u"c1"_s));
    EXPECT_EQ(empty.start(), local(2026, 12, 1));
    EXPECT_EQ(empty.end(), local(2027, 1, 1));
    EXPECT_EQ(empty.totalPatients(), 0);
    EXPECT_EQ(empty.revenue(), 0.0);
    EXPECT_TRUE(empty.expensesByCategory().isEmpty());

    const auto expense = [&](const QString &category, double amount, const DateTime &date) {
        auto changes = ExpensesTableCompanion::insert({ .id = nextId(),
            .clinicId = u"c1"_s,
            .category = category,
            .expenseDate = date,
            .createdAt = date,
            .updatedAt = date });
        changes.amount = amount;
        test::await(db.upsertRow(db.expensesTable(), changes));
    };
    // The first instant and last second of December are inside and 1 January 00:00 is the excluded
    // end, so Rent is 100 + 25.5 = 125.5 without the 999.
    expense(u"Rent"_s, 100.0, local(2026, 12, 1));
    expense(u"Salaries"_s, 50.0, local(2026, 12, 31, 23, 59, 59));
    expense(u"Rent"_s, 25.5, local(2026, 12, 10));
    expense(u"Rent"_s, 999.0, local(2027, 1, 1));
    const auto invoice = [&](const QString &status, double total) {
        auto changes = InvoicesTableCompanion::insert({ .id = nextId(),
            .clinicId = u"c1"_s,
            .patientId = u"p1"_s,
            .issuedAt = local(2026, 12, 5),
            .updatedAt = local(2026, 12, 5) });
        changes.status = status;
        changes.totalAmount = total;
        test::await(db.upsertRow(db.invoicesTable(), changes));
    };
    invoice(u"paid"_s, 300.0);
    // Only the exact status "paid" makes revenue; "pending" and the capitalised "Paid" add
    // nothing, which leaves 300.
    invoice(u"pending"_s, 40.0);
    invoice(u"Paid"_s, 40.0);
    // One second before the month: part of the total of 2, but not of the 1 new patient.
    addPatient(local(2026, 11, 30, 23, 59, 59));
    addPatient(local(2026, 12, 1));
    addVisit(local(2026, 12, 2));
    addAppointment(local(2026, 12, 20), u"cancelled"_s);
    addAppointment(local(2027, 1, 1));
    test::await(db.upsertRow(db.doctorsTable(),
        DoctorsTableCompanion::insert({ .id = nextId(),
            .clinicId = u"c1"_s,
            .fullName = u"Dr"_s,
            .createdAt = f.now,
            .updatedAt = f.now })));
    auto inactive = DoctorsTableCompanion::insert({ .id = nextId(),
        .clinicId = u"c1"_s,
        .fullName = u"Dr B"_s,
        .createdAt = f.now,
        .updatedAt = f.now });
    // An inactive doctor stays in the total of 2 and drops out of the active count.
    inactive.isActive = false;
    test::await(db.upsertRow(db.doctorsTable(), inactive));

    const auto summary = test::await(db.localReportsSummary(u"c1"_s));
    EXPECT_EQ(summary.newPatients(), 1);
    EXPECT_EQ(summary.totalPatients(), 2);
    EXPECT_EQ(summary.visits(), 1);
    EXPECT_EQ(summary.revenue(), 300.0);
    EXPECT_EQ(summary.appointments(), 1);
    EXPECT_EQ(summary.totalDoctors(), 2);
    EXPECT_EQ(summary.activeDoctors(), 1);
    EXPECT_EQ(summary.expensesByCategory(),
        (ReportsSummary::CategoryTotals { { u"Rent"_s, 125.5 }, { u"Salaries"_s, 50.0 } }));
    EXPECT_EQ(summary.totalExpenses(), 175.5);

    // A missing end is filled in on its own while the given start is kept. The rent of 1 December
    // falls away: 25.5 + 50 = 75.5.
    const auto given = test::await(db.localReportsSummary(u"c1"_s, local(2026, 12, 10), std::nullopt));
    EXPECT_EQ(given.start(), local(2026, 12, 10));
    EXPECT_EQ(given.end(), local(2027, 1, 1));
    EXPECT_EQ(given.totalExpenses(), 75.5);
}

/// The reports' counts against plain counts over the rows, over ranges whose bounds fall on and
/// off UTC days and hours, with rows of another clinic, rows before 1970 and rows a microsecond
/// before midnight, before and after the writes a pull's merge and local edits make.
class RangeFigures : public ::testing::TestWithParam<const char *>
{
protected:
    test::QueriesFixture f { QTimeZone(GetParam()) };
    AppDatabase &db = *f.db;
    int n = 0;

    static DateTime at(qint64 us) { return DateTime::fromMicrosecondsSinceEpoch(us); }

    /// One row in each counted table, and a paid invoice, dated `date`.
    void addRows(const DateTime &date, const QString &clinic)
    {
        const QString id = u"r"_s + QString::number(++n);
        test::await(db.upsertRow(db.patientsTable(), test::patientRow(id, clinic, u"P"_s, u"1"_s, date)));
        test::await(db.upsertRow(db.visitsTable(),
            VisitsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .patientId = id,
                .visitDate = date,
                .createdAt = f.now,
                .updatedAt = f.now })));
        test::await(db.upsertRow(db.prescriptionsTable(),
            PrescriptionsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .visitId = id,
                .patientId = id,
                .prescriptionDate = date,
                .createdAt = f.now })));
        test::await(db.upsertRow(db.appointmentsTable(),
            AppointmentsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .patientId = id,
                .scheduledAt = date,
                .createdAt = f.now,
                .updatedAt = f.now })));
        auto invoice = InvoicesTableCompanion::insert(
            { .id = id, .clinicId = clinic, .patientId = id, .issuedAt = date, .updatedAt = f.now });
        invoice.status = u"paid"_s;
        // 10.25 is exact in binary, so summed revenue can be compared for equality with 10.25
        // times a count.
        invoice.totalAmount = 10.25;
        test::await(db.upsertRow(db.invoicesTable(), invoice));
    }

    // The reference answer, counted from clinic c1's rows with the start included and the end
    // excluded. Names are spliced into the text because SQL cannot bind them; the bounds are bound
    // as values.
    qint64 plainCount(const char *table, const char *column, const DateTime &start, const DateTime &end)
    {
        const QString sql
            = u"SELECT COUNT(*) FROM \"%1\" WHERE \"clinic_id\" = 'c1' AND \"%2\" >= ? AND \"%2\" < ?;"_s.arg(
                QString::fromLatin1(table), QString::fromLatin1(column));
        return test::await(db.readHere<qint64>([&](SqlConnection &connection) {
            return std::get<qint64>(
                connection.select(sql, { toSqlValue(start), toSqlValue(end) }).front().at(0));
        }));
    }

    void expectPlainCounts(const QString &stage)
    {
        const QDate today = f.now.localDate();
        const DateTime midnight = DateTime::localMidnight(today);
        struct Range
        {
            const char *name;
            DateTime start;
            DateTime end;
        };
        // In the UTC run, "a microsecond" is where the row written one microsecond before midnight
        // must show up. "empty" and "backwards" contain no instant, so the report has to give 0
        // for them and not, say, a negative difference of two running totals.
        const QList<Range> ranges {
            { "today", midnight, DateTime::localMidnight(today.addDays(1)) },
            { "a week", DateTime::localMidnight(today.addDays(-6)),
                DateTime::localMidnight(today.addDays(1)) },
            { "from mid-hour", DateTime::fromLocal(today.addDays(-20), QTime(10, 30)), f.now },
            { "to a second past a day", DateTime::localMidnight(today.addDays(-30)),
                DateTime::fromLocal(today.addDays(-2), QTime(0, 0, 1)) },
            { "all time", DateTime::localMidnight(QDate(today.year() - 3, 1, 1)),
                DateTime::localMidnight(today.addDays(1)) },
            { "from before 1970", at(-86'400'000'000LL * 5), f.now },
            { "a microsecond", at(midnight.microsecondsSinceEpoch() - 1), midnight },
            { "empty", midnight, midnight },
            { "backwards", midnight, DateTime::localMidnight(today.addDays(-5)) },
        };
        for (const Range &range : ranges) {
            SCOPED_TRACE(stage.toStdString() + ", " + range.name);
            const auto summary = test::await(db.localReportsSummary(u"c1"_s, range.start, range.end));
            EXPECT_EQ(
                summary.newPatients(), plainCount("patients_table", "created_at", range.start, range.end));
            EXPECT_EQ(summary.visits(), plainCount("visits_table", "visit_date", range.start, range.end));
            EXPECT_EQ(summary.prescriptionsIssued(),
                plainCount("prescriptions_table", "prescription_date", range.start, range.end));
            EXPECT_EQ(summary.appointments(),
                plainCount("appointments_table", "scheduled_at", range.start, range.end));
            EXPECT_EQ(summary.revenue(),
                10.25 * double(plainCount("invoices_table", "issued_at", range.start, range.end)));
            // The total ignores the range. A hundred years either side of 1970 stands in for no
            // bounds and takes in the row dated before 1970.
            EXPECT_EQ(summary.totalPatients(),
                plainCount("patients_table", "created_at", at(-86'400'000'000LL * 365 * 100),
                    at(86'400'000'000LL * 365 * 100)));
        }
        // Entry 1 is today's new patients, a figure without an upper bound: rows dated up to four
        // days ahead count, hence the far end here instead of tomorrow's midnight.
        const auto dashboard = test::await(db.patientDashboardStats(u"c1"_s));
        EXPECT_EQ(dashboard.at(1).second,
            plainCount("patients_table", "created_at", midnight, at(86'400'000'000LL * 365 * 100)))
            << stage.toStdString();
    }
};

// The stages build on each other's rows, so a count that goes wrong is reported under the stage
// that first upset it. The loop writes r1 to r300, the chosen instants r301 to r305 and the merge
// r306; the later steps pick their rows by this numbering.
TEST_P(RangeFigures, CountsMatchTheRowsThroughAMergeEditsAndDeletes)
{
    f.now = DateTime::fromLocal(QDate(2026, 3, 20), QTime(10, 17));
    const qint64 now = f.now.microsecondsSinceEpoch();
    // Every 3 h 17 min 13 s over about seven weeks, so that the dates fall on every hour and
    // minute of the day; every fifth row in another clinic.
    for (int i = 0; i < 300; ++i)
        addRows(
            at(now - qint64(i) * 11'833'000'000LL + 86'400'000'000LL * 4), i % 5 == 4 ? u"c2"_s : u"c1"_s);
    // Integer division drops the part of the day gone by, leaving 20 March 00:00 UTC.
    const qint64 utcMidnight = now / 86'400'000'000LL * 86'400'000'000LL;
    // The last instant lies five microseconds into day -2 counted from 1970. Dividing it by a
    // day's length in C++ truncates to -1, so it tells rounding down from rounding towards zero.
    // In the UTC run the first and fourth instants are equal, and both rows must count.
    for (const qint64 us : { utcMidnight, utcMidnight - 1, utcMidnight - 86'400'000'000LL - 1,
             DateTime::localMidnight(f.now.localDate()).microsecondsSinceEpoch(), -86'400'000'000LL * 2 + 5 })
        addRows(at(us), u"c1"_s);
    expectPlainCounts(u"as written"_s);

    // The merge writes a pulled row over its local one, in place: here dated anew, moved to
    // the clinic, and new rows.
    for (const QString &id : { u"r3"_s, u"r9"_s, u"r301"_s }) {
        auto visit = VisitsTableCompanion::insert({ .id = id,
            .clinicId = u"c1"_s,
            .patientId = id,
            .visitDate = at(now - 86'400'000'000LL * 2 + 7),
            .createdAt = f.now,
            .updatedAt = f.now });
        test::await(db.upsertRow(db.visitsTable(), visit));
        // Thirty hours before now is 19 March 04:17 local. All three patients were dated after
        // today's midnight or on it, so today's new patients lose three here and gain one from the
        // row added below.
        test::await(db.upsertRow(db.patientsTable(),
            test::patientRow(id, u"c1"_s, u"P"_s, u"1"_s, at(now - 3'600'000'000LL * 30))));
    }
    addRows(at(now - 60'000'000), u"c1"_s);
    expectPlainCounts(u"after the merge"_s);

    // Local edits: dates moved, a row to another clinic, rows deleted.
    VisitsTableCompanion moved;
    // r10 is the tenth row written and so belongs to c2; only the move of r11 may change c1's
    // counts.
    moved.visitDate = at(now - 86'400'000'000LL * 10);
    test::await(
        db.updateRows(db.visitsTable(), columnIn(db.visitsTable().id(), { u"r10"_s, u"r11"_s }), moved));
    AppointmentsTableCompanion elsewhere;
    // The date stays and only the clinic changes, so c1 must lose the row although it is still
    // dated inside the ranges.
    elsewhere.clinicId = u"c2"_s;
    test::await(db.updateRows(
        db.appointmentsTable(), columnEquals(db.appointmentsTable().id(), u"r12"_s), elsewhere));
    // The invoices with these ids stay, so revenue must not change with the other figures.
    for (const QString &id : { u"r1"_s, u"r2"_s, u"r302"_s }) {
        test::await(db.deleteRows(db.visitsTable(), columnEquals(db.visitsTable().id(), id)));
        test::await(db.deleteRows(db.patientsTable(), columnEquals(db.patientsTable().id(), id)));
        test::await(db.deleteRows(db.prescriptionsTable(), columnEquals(db.prescriptionsTable().id(), id)));
        test::await(db.deleteRows(db.appointmentsTable(), columnEquals(db.appointmentsTable().id(), id)));
    }
    expectPlainCounts(u"after edits and deletes"_s);

    // Counted again from the rows, as the upgrade of a file that holds rows does.
    test::await(db.readHere<int>([](SqlConnection &connection) {
        // SQLite removes with a table only the triggers attached to it. These hang on the tables
        // whose rows are counted, so the twelve are dropped by name.
        connection.execute(u"DROP TABLE \"figure_days\";"_s);
        for (const char *figure : { "patients", "visits", "prescriptions", "appointments" }) {
            for (const char *event : { "insert", "update", "delete" })
                connection.execute(u"DROP TRIGGER \"figure_days_%1_%2\";"_s.arg(
                    QLatin1StringView(figure), QLatin1StringView(event)));
        }
        // The statements now meet tables that already hold rows, so the counts must be filled from
        // those rows and not start at zero.
        for (const QString &statement : FigureDays::schemaStatements())
            connection.execute(statement);
        return 0;
    }));
    expectPlainCounts(u"counted from the rows"_s);
}

// Local midnight falls at 23:00 UTC the day before in Berlin in winter, at 18:30 in Kolkata, and
// on the UTC day itself in the last zone, so day bounds are tried on and off whole UTC hours.
INSTANTIATE_TEST_SUITE_P(
    Zones, RangeFigures, ::testing::Values("Europe/Berlin", "Asia/Kolkata", "UTC"), [](const auto &info) {
        std::string name = info.param;
        // gtest accepts only letters, digits and underscores in these names: Europe/Berlin becomes
        // Europe_Berlin.
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    });

} // namespace
} // namespace tovira
