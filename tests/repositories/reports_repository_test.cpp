#include "clinic_operations_fixture.h"
#include "standin_data_fixture.h"
#include "support/standin_control.h"

#include "features/auth/providers/auth_providers.h"
#include "features/reports/providers/reports_providers.h"
#include "features/reports/providers/reports_summary_value.h"
#include "platform/providers/provider_value.h"
#include "platform/supabase/standin_accounts.h"
#include "repositories/expense_repository.h"
#include "services/database/backend_client_provider.h"
#include "services/local_db/app_database_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/// A clinic of its own on the stand-in, with a local database holding one expense of this month.
class ReportsFigures : public test::StandinDataTest
{
protected:
    ReportsFigures()
        : StandinDataTest(u"Ayesha Khan"_s, u"Reports Clinic"_s)
    {
    }
    void SetUp() override
    {
        StandinDataTest::SetUp();
        // A skip in the base set-up only returns from that function, so it has to be checked again
        // before the account is used.
        if (IsSkipped())
            return;
        // The lambda reads signedIn when the provider is evaluated, not when the override is made,
        // so a test can still sign out before its first summary.
        container.overrideFactory(currentClinicIdProvider,
            [this](Ref &) { return signedIn ? std::optional<QString>(account.clinicId) : std::nullopt; });
        // Dated by the fixture's clock, so the expense falls inside the default month.
        run(ExpenseRepository(database).createExpense(Expense({ .id = u"local"_s,
                                                          .category = u"Local"_s,
                                                          .amount = 7.0,
                                                          .expenseDate = clock.now(),
                                                          .createdAt = clock.now(),
                                                          .updatedAt = clock.now() }),
            account.clinicId));
    }
    void TearDown() override
    {
        if (standIn)
            control("DELETE", u"faults"_s, QJsonObject { { "user"_L1, account.userId } });
        DataAccessTest::TearDown();
    }

    // Returns the HTTP status of the control request; the tests expect 204 where a setting or
    // fault must be in place before they go on.
    int control(const QByteArray &method, const QString &what, const QJsonObject &body)
    {
        return test::standInControl(*standIn, method, what, body).status;
    }
    void insert(const QString &table, const QJsonArray &rows)
    {
        test::await(client->from(table).insert(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    }
    // Without a range the provider reports the current month. A failed or late result is recorded
    // as a test failure and an empty result is returned, because GoogleTest's ASSERT macros cannot
    // be used in a function that returns a value.
    ReportsResult summary(const ReportsRange &range = std::nullopt)
    {
        const auto value = test::settledValue(container, reportsSummaryProvider(range), 60000);
        EXPECT_TRUE(value.hasValue())
            << (value.hasError() ? value.errorText().toStdString() : "still loading");
        return value.hasValue() ? value.value() : ReportsResult {};
    }

    // A plain flag that notifies nobody: set it before the summary is first read.
    bool signedIn = true;
};

// The paid invoices give 1500 * 1.5 = 2250. With 1501 rows and at most 400 per answer, reading
// takes at least four answers; stopping at the first short one would give no more than 400 * 1.5 =
// 600.
TEST_F(ReportsFigures, ExactBehindTheRowLimit)
{
    const QString patientId = newId();
    insert(u"patients"_s,
        QJsonArray { QJsonObject {
            { "id"_L1, patientId }, { "full_name"_L1, u"Zara"_s }, { "mobile"_L1, u"03001111111"_s } } });
    QJsonArray invoices;
    for (int i = 0; i < 1500; ++i)
        invoices.append(QJsonObject { { "id"_L1, newId() }, { "patient_id"_L1, patientId },
            { "total_amount"_L1, 1.5 }, { "status"_L1, u"paid"_s } });
    // Only paid invoices are revenue: counting this pending one would give 3250.
    invoices.append(QJsonObject { { "id"_L1, newId() }, { "patient_id"_L1, patientId },
        { "total_amount"_L1, 1000.0 }, { "status"_L1, u"pending"_s } });
    insert(u"invoices"_s, invoices);
    // Answers capped below the page asked for must not end the paging.
    ASSERT_EQ(
        control("POST", u"settings"_s, QJsonObject { { "max_rows"_L1, 400 }, { "user"_L1, account.userId } }),
        204);

    const ReportsResult result = summary();
    EXPECT_FALSE(result.isOffline);
    EXPECT_DOUBLE_EQ(result.summary.revenue(), 2250.0);
    EXPECT_EQ(result.summary.newPatients(), 1);
    EXPECT_EQ(result.summary.totalPatients(), 1);
    // TearDown removes faults but not settings, so the cap is lifted here. The checks above are
    // EXPECTs, which let the test reach this line even when they fail.
    control("POST", u"settings"_s,
        QJsonObject { { "max_rows"_L1, QJsonValue::Null }, { "user"_L1, account.userId } });
}

TEST_F(ReportsFigures, ExpensesSumPerCategoryInOrderOfFirstOccurrence)
{
    const QJsonArray rows { QJsonObject { { "category"_L1, u"Rent"_s }, { "amount"_L1, 5000 } },
        QJsonObject { { "category"_L1, QJsonValue::Null }, { "amount"_L1, 200 } },
        QJsonObject { { "category"_L1, u"Rent"_s }, { "amount"_L1, 1000.0 } } };
    // The fault serves as a canned answer: status 200 with these rows as the body, once, for this
    // user's read of expenses. Rent adds up to 5000 + 1000 = 6000 from an integer and a double,
    // and the null category goes under "Other". Alphabetical order would put "Other" first, so the
    // expected list also pins the order.
    ASSERT_EQ(
        control("POST", u"faults"_s,
            QJsonObject { { "table"_L1, u"expenses"_s }, { "method"_L1, u"GET"_s }, { "status"_L1, 200 },
                { "body"_L1, rows }, { "times"_L1, 1 }, { "user"_L1, account.userId } }),
        204);
    const ReportsResult result = summary();
    EXPECT_FALSE(result.isOffline);
    const ReportsSummary::CategoryTotals expected { { u"Rent"_s, 6000.0 }, { u"Other"_s, 200.0 } };
    EXPECT_EQ(result.summary.expensesByCategory(), expected);
    EXPECT_DOUBLE_EQ(result.summary.totalExpenses(), 6200.0);
    // The account that made the clinic is not counted as a doctor.
    EXPECT_EQ(result.summary.totalDoctors(), 0);
}

TEST_F(ReportsFigures, AnyFailedReadGivesTheWholeLocalSummary)
{
    // The backend has a patient the device does not: figures read before the failure must not stay.
    insert(u"patients"_s,
        QJsonArray { QJsonObject {
            { "id"_L1, newId() }, { "full_name"_L1, u"Zara"_s }, { "mobile"_L1, u"03001111111"_s } } });
    const struct
    {
        const char *table;
        const char *kind; // "status": an error answer; "drop": the connection is lost half-way
    } cases[] = { { "patients", "status" }, { "visits", "status" }, { "expenses", "status" },
        { "invoices", "drop" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.kind);
        // Clears the fault of the previous case, so that exactly one table fails at a time.
        control("DELETE", u"faults"_s, QJsonObject { { "user"_L1, account.userId } });
        ASSERT_EQ(control("POST", u"faults"_s,
                      QJsonObject { { "table"_L1, QString::fromLatin1(c.table) },
                          { "kind"_L1, QString::fromLatin1(c.kind) }, { "user"_L1, account.userId } }),
            204);
        // Drops the result settled in the previous case; otherwise summary() could return it
        // without reading the backend again.
        container.invalidate(reportsSummaryProvider);
        const ReportsResult result = summary();
        EXPECT_TRUE(result.isOffline);
        EXPECT_EQ(result.summary.totalPatients(), 0) << "the local figures, never a mixture";
        // Has to be an ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(result.summary.expensesByCategory().size(), 1);
        EXPECT_EQ(result.summary.expensesByCategory().front().first, u"Local");
    }
}

// Without a clinic not even the local expense is reported, although it lies in this month: the
// result has the month's bounds and no figures.
TEST_F(ReportsFigures, SignedOutGivesTheEmptyMonth)
{
    signedIn = false;
    const ReportsResult result = summary();
    EXPECT_TRUE(result.isOffline);
    const auto [start, end] = ReportsService::monthOf(clock.now());
    EXPECT_EQ(result.summary.start(), start);
    EXPECT_EQ(result.summary.end(), end);
    EXPECT_EQ(result.summary.totalPatients(), 0);
    EXPECT_TRUE(result.summary.expensesByCategory().isEmpty());

    // What the reports screen binds to.
    ProviderValue figures;
    // The binding converts the result into a map for QML and may deliver it later, hence the wait
    // for loading to end before the map is read.
    bindValue(container, reportsSummaryProvider(std::nullopt), &figures, reportsResultValue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !figures.loading(); }));
    const QVariantMap shown = figures.value().toMap();
    EXPECT_TRUE(shown.value(u"isOffline"_s).toBool());
    EXPECT_EQ(shown.value(u"start"_s).toDateTime(), start.toQDateTime());
    EXPECT_EQ(shown.value(u"revenue"_s).toDouble(), 0.0);
    EXPECT_TRUE(shown.value(u"expensesByCategory"_s).toList().isEmpty());
}

// The end of the range is midnight at the start of the next month, not the last day: 17 March
// gives 1 March to 1 April. 31 December checks the step into the next year. The 15:00 passed in
// must leave no trace in either bound.
TEST(ReportsMonth, DefaultRangeIsTheLocalMonth)
{
    const struct
    {
        QDate day;
        QDate first;
        QDate next;
    } cases[] = {
        { QDate(2026, 3, 17), QDate(2026, 3, 1), QDate(2026, 4, 1) },
        { QDate(2026, 12, 31), QDate(2026, 12, 1), QDate(2027, 1, 1) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const auto [start, end] = ReportsService::monthOf(DateTime::fromLocal(c.day, QTime(15, 0)));
        EXPECT_EQ(start, DateTime::localMidnight(c.first));
        EXPECT_EQ(end, DateTime::localMidnight(c.next));
    }
}

} // namespace
} // namespace tovira
