/*
 * Tests the reports page on figures computed from the local database, because the backend address
 * given to it refuses each request. The fixture fixes the date, swaps in a fake printer and offers
 * spend() to store expenses and pick() to choose a range through the real date picker. A test
 * stores its expenses first, opens the page, waits for the figures and then reads the tabs as
 * lists of label and value cards.
 */
#include "clinic_screen_fixture.h"

#include "core/utils/format_pkr.h"
#include "features/reports/screens/reports_view.h"
#include "platform/supabase/supabase_client.h"
#include "repositories/expense_repository.h"
#include "services/database/backend_client_provider.h"
#include "services/database/reports_service.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/print_service_provider.h"

#include <QLocale>
#include <QUuid>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

/// The reports page of clinic "c1" with no backend within reach: every figure is the device's.
class ReportsScreenTest : public test::ClinicScreenTest
{
protected:
    void SetUp() override
    {
        ClinicScreenTest::SetUp();
        // Fixes today as 20 March 2025, before any page is loaded. It decides which month is shown
        // at first and the last day the picker offers.
        clock.set(DateTime::fromLocal(QDate(2025, 3, 20), QTime(12, 0)));
        SupabaseClientOptions options;
        // Nothing listens there: each request is refused at once.
        options.url = QUrl(u"http://supabase.localhost:9"_s);
        options.anonKey = u"key"_s;
        unreachable = std::make_unique<SupabaseClient>(options);
        // The container gets a bare pointer; the client stays owned by the fixture.
        container.overrideWithValue(backendClientProvider, unreachable.get());
        container.overrideWithValue(printServiceProvider, std::shared_ptr<PrintService>(printer));
    }
    // Stores one expense of clinic "c1" at 10:00 local time on the given day. Each gets an id of
    // its own, so a test can store several.
    void spend(const QString &category, double amount, QDate day)
    {
        const DateTime when = DateTime::fromLocal(day, QTime(10, 0));
        run(ExpenseRepository(database).createExpense(
            Expense({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                .category = category,
                .amount = amount,
                .expenseDate = when,
                .createdAt = when,
                .updatedAt = when }),
            u"c1"_s));
    }
    ReportsView *openScreen()
    {
        if (!load(u"ReportsScreen"_s))
            return nullptr;
        auto *page = view<ReportsView>();
        waitFigures(page);
        return page;
    }
    void waitFigures(ReportsView *page)
    {
        // Ends on a failure text as well, so a failed load does not use up the 20 seconds.
        // ASSERT_TRUE leaves just this helper; the calling test goes on.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return page->hasFigures() || !page->failureText().isEmpty(); }, 20000));
        fixture->settle();
    }
    /// Opens the range picker and taps the given days of March 2025 (one or two), then accepts.
    void pick(ReportsView *page, std::initializer_list<int> days)
    {
        fixture->click(fixture->findItem("reportsPickRange"));
        const QVariantMap request = openDialog();
        ASSERT_EQ(request.value(u"kind"_s).toString(), u"dateRange"_s);
        DatePickerModel *picker = AppServices::instance()->dialogs()->datePicker();
        // Months count from 0 here, so 2 is March.
        for (int day : days)
            picker->select(2025, 2, day);
        // The picked range reaches the page from the event loop; it then reads its figures afresh.
        const auto before = page->range();
        // The range is noted before accepting, and the wait ends when it differs. The days picked
        // must therefore give another range than the one already shown, or the wait times out.
        AppServices::instance()->dialogs()->accept(request.value(u"id"_s).toInt());
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->range() != before; }, 20000));
        waitFigures(page);
    }
    [[nodiscard]] static QStringList labels(const QVariant &cards)
    {
        QStringList result;
        for (const QVariant &c : cards.toList())
            result.append(c.toMap().value(u"label"_s).toString());
        return result;
    }
    // Takes the first card with that label. No such card gives an empty text, which cannot be
    // mistaken for a formatted amount.
    [[nodiscard]] static QString valueOf(const QVariant &cards, const QString &label)
    {
        for (const QVariant &c : cards.toList())
            if (c.toMap().value(u"label"_s).toString() == label)
                return c.toMap().value(u"value"_s).toString();
        return {};
    }

    std::unique_ptr<SupabaseClient> unreachable;
    // Owned by the shared pointer that SetUp() puts into the container. This bare pointer is kept
    // to read the recorded calls and must not be deleted.
    FakePrintService *printer = new FakePrintService;
};

TEST(ReportsPicker, OffersNothingBeforeJanuaryThreeYearsBackOrAfterToday)
{
    // Three years back from 2025 is 2022, and the range starts on 1 January whatever today's day
    // and month are.
    const auto [first, last] = ReportsView::pickerBounds(QDate(2025, 3, 20));
    EXPECT_EQ(first, QDate(2022, 1, 1));
    EXPECT_EQ(last, QDate(2025, 3, 20));
}

TEST_F(ReportsScreenTest, PickedDaysAreStoredAsWholeDaysAndShownAsPicked)
{
    spend(u"Rent"_s, 5000, QDate(2025, 3, 4));
    ReportsView *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The fall-back to local figures logs a warning of its own; the page adds none.
    const QStringList qml = warnings().filter(u".qml"_s);
    EXPECT_TRUE(qml.isEmpty()) << qml.join(u'\n').toStdString();
    EXPECT_FALSE(page->range().has_value()) << "this month until a range is picked";
    // The end of the month is exclusive, 1 April here, so one day is taken off to get the last day
    // shown, 31 March.
    const auto [monthStart, monthEnd] = ReportsService::monthOf(clock.now());
    EXPECT_EQ(shown("reportsRange"),
        QLocale(QLocale::English, QLocale::UnitedStates).toString(monthStart.localDate(), u"d MMM yyyy"_s)
            + u" \u2013 "_s
            + QLocale(QLocale::English, QLocale::UnitedStates)
                  .toString(monthEnd.localDate().addDays(-1), u"d MMM yyyy"_s));

    // Opened by hand and not with pick(), since this picker is looked at and then cancelled.
    fixture->click(fixture->findItem("reportsPickRange"));
    QVariantMap request = openDialog();
    DatePickerModel *picker = AppServices::instance()->dialogs()->datePicker();
    EXPECT_EQ(picker->firstDate(), QDate(2022, 1, 1));
    EXPECT_EQ(picker->lastDate(), QDate(2025, 3, 20));
    // Month 11 is December: 31 December 2021 is the day before the first one allowed, and 21 March
    // 2025 the day after the last.
    EXPECT_FALSE(picker->isSelectable(2021, 11, 31));
    EXPECT_FALSE(picker->isSelectable(2025, 2, 21));
    // Every range the page shows from now on. Answers reach the page in the order given, so a
    // cancelled picker that set one would show before the range picked after it.
    QList<ReportsRange> ranges;
    // Signals that repeat the same range are recorded once. The first one is recorded even if the
    // range is still unset, so a change caused by cancelling would show up.
    QObject::connect(page, &ReportsView::figuresChanged, page, [&] {
        if (ranges.isEmpty() || ranges.constLast() != page->range())
            ranges.append(page->range());
    });
    AppServices::instance()->dialogs()->dismiss(request.value(u"id"_s).toInt());

    pick(page, { 3, 5 });
    EXPECT_EQ(ranges.size(), 1) << "cancelled: nothing changes";
    ASSERT_TRUE(page->range().has_value());
    EXPECT_EQ(page->range()->first, DateTime::localMidnight(QDate(2025, 3, 3)));
    // The end is stored as the midnight after the last picked day: 3 to 5 March runs up to, but
    // not including, 6 March.
    EXPECT_EQ(page->range()->second, DateTime::localMidnight(QDate(2025, 3, 6)));
    EXPECT_EQ(shown("reportsRange"), u"3 Mar 2025 \u2013 5 Mar 2025"_s);

    // A single tap gives a whole day, from midnight on the 4th to midnight on the 5th.
    pick(page, { 4 });
    EXPECT_EQ(shown("reportsRange"), u"4 Mar 2025 \u2013 4 Mar 2025"_s) << "one day is both start and end";
    EXPECT_EQ(page->range()->second, DateTime::localMidnight(QDate(2025, 3, 5)));
}

TEST_F(ReportsScreenTest, OfflineFiguresAreMarkedAndStillExport)
{
    spend(u"Rent"_s, 5000, QDate(2025, 3, 4));
    spend(u"Lab"_s, 250, QDate(2025, 3, 5));
    ReportsView *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->offline());
    EXPECT_EQ(shown("reportsOfflineText"),
        u"Offline figures \u2014 computed from this device's last sync, may differ from the live server."_s);
    // The top edge in scene coordinates, so that items with different parents can be compared. The
    // banner has to lie above the tabs.
    const auto top = [&](const char *name) { return fixture->findItem(name)->mapToScene({}).y(); };
    EXPECT_LT(top("reportsOfflineBanner"), top("reportsTab0"));

    const QVariantList tabs = page->tabs();
    ASSERT_EQ(tabs.size(), 6);
    EXPECT_EQ(labels(tabs[0]),
        (QStringList { u"Revenue"_s, u"Expenses"_s, u"Net"_s, u"New Patients"_s, u"Prescriptions Issued"_s,
            u"Visits"_s }));
    EXPECT_EQ(labels(tabs[4]), (QStringList { u"Active Doctors"_s, u"Total Doctors"_s }));
    // No revenue was stored, so the net is 0 - (5000 + 250) = -5250.
    EXPECT_EQ(valueOf(tabs[0], u"Net"_s), formatPkr(-5250.0)) << "expenses above revenue";
    EXPECT_TRUE(valueOf(tabs[2], u"Net"_s).contains(u'-'));
    EXPECT_EQ(valueOf(tabs[5], u"Total Expenses"_s), formatPkr(5250.0));
    const QVariantList categories = page->categories();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].toMap().value(u"category"_s).toString(), u"Rent"_s);
    EXPECT_EQ(categories[0].toMap().value(u"amount"_s).toString(), formatPkr(5000.0));

    // A click on a disabled button would do nothing, and the wait below would then fail without
    // showing why.
    ASSERT_TRUE(fixture->findItem("reportsExport")->isEnabled());
    fixture->click(fixture->findItem("reportsExport"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !printer->calls().isEmpty(); }, 20000));
    EXPECT_EQ(printer->calls().front().documentName, u"reports-summary.pdf"_s);
    // A PDF file begins with these characters, so the printer got a document and not an empty
    // buffer.
    EXPECT_TRUE(printer->calls().front().pdf.startsWith("%PDF"));
}

TEST_F(ReportsScreenTest, RangeWithoutExpensesSaysSoUnderTheTotal)
{
    spend(u"Rent"_s, 5000, QDate(2025, 3, 4));
    ReportsView *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The one expense is on the 4th, outside 10 to 12 March.
    pick(page, { 10, 12 });
    // Tab 5 holds the expenses; its texts can be read as shown once it is the current tab.
    fixture->find<QQuickItem>("reportsTabs")->setProperty("currentIndex", 5);
    fixture->settle();
    EXPECT_EQ(shown("reportsNoExpenses"), u"No expenses in this range."_s);
    EXPECT_EQ(valueOf(page->tabs()[5], u"Total Expenses"_s), formatPkr(0.0));
    // The list by category may be hidden or not created at all; both count as not shown.
    const QQuickItem *byCategory = fixture->findItem("reportsByCategory");
    EXPECT_TRUE(!byCategory || !byCategory->isVisible());

    // Tapping the 4th twice also gives a one-day range. It contains the expense again, so the
    // empty text must go.
    pick(page, { 4, 4 });
    fixture->settle();
    EXPECT_TRUE(shown("reportsNoExpenses").isEmpty());
    EXPECT_EQ(page->categories().size(), 1);
}

} // namespace
} // namespace tovira
