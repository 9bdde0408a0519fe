/*
 * Drives the expenses page and its dialog: tests store expenses, open the page, and compare its
 * totals, rows and messages with what the repository then holds. One plain test covers the text
 * forms of money, dates and amounts, which the page tests then meet again in the totals, the rows
 * and the dialog. Defaults and month totals depend on the test clock, which stands at at(20, 12)
 * in March 2026.
 */
#include "clinic_screen_fixture.h"

#include "features/dialog_answers.h"
#include "features/expenses/providers/expense_providers.h"
#include "features/expenses/screens/expenses_view.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::at;
using test::run;

// The expense's day is given apart from the two record times, which are fixed at at(1), so a test
// can tell which of the dates an edit changed.
Expense expense(const QString &id, const QString &category, double amount, DateTime day,
    std::optional<QString> description = {})
{
    return Expense({ .id = id,
        .category = category,
        .amount = amount,
        .expenseDate = day,
        .description = std::move(description),
        .createdAt = at(1),
        .updatedAt = at(1) });
}

class ExpensesScreenTest : public test::ClinicScreenTest
{
protected:
    void store(const Expense &e)
    {
        run(container.read(expenseRepositoryProvider)->createExpense(e, u"c1"_s));
    }
    [[nodiscard]] QList<Expense> stored()
    {
        return storedIn(expenseRepositoryProvider, &ExpenseRepository::watchExpenses);
    }
    ExpensesView *openScreen() { return openPage<ExpensesView>(u"ExpensesScreen"_s); }
};

TEST(ExpenseListModel, PageFormsOfMoneyDatesAndAmounts)
{
    EXPECT_EQ(ExpenseListModel::money(12500), u"Rs. 12,500"_s);
    // Money is shown in whole rupees with halves rounded up here, so 999.5 reads 1,000, and
    // 9,999,999,999.99 gains a digit to read 10,000,000,000.
    EXPECT_EQ(ExpenseListModel::money(999.5), u"Rs. 1,000"_s);
    EXPECT_EQ(ExpenseListModel::money(0), u"Rs. 0"_s);
    EXPECT_EQ(ExpenseListModel::money(9999999999.99), u"Rs. 10,000,000,000"_s);
    // 1e20 is past the range of a 64-bit integer (about 9.2e18), so the grouping cannot go through
    // one.
    EXPECT_EQ(ExpenseListModel::money(1e20), u"Rs. 100,000,000,000,000,000,000"_s);
    EXPECT_EQ(ExpenseListModel::dateText(at(5)), u"5 Mar 2026"_s);
    // The dialog's form differs from the page's: no grouping, at least one decimal, and no
    // trailing digits from the binary fraction, so 0.1 stays "0.1".
    EXPECT_EQ(ExpenseDialogForm::amountText(1500), u"1500.0"_s);
    EXPECT_EQ(ExpenseDialogForm::amountText(0.1), u"0.1"_s);
    EXPECT_EQ(ExpenseDialogForm::amountText(1234.5), u"1234.5"_s);
}

TEST_F(ExpensesScreenTest, ThisMonthLeavesThePreviousMonthOut)
{
    // The clock stands on 20 March 2026.
    store(expense(u"e1"_s, u"Rent"_s, 12500, at(1)));
    // The last minute before March, so the month's lower edge is tested closely: this month shows
    // 12,500 alone and all time shows 12,500 + 1,000 = 13,500.
    store(expense(
        u"e2"_s, u"Utilities"_s, 1000, DateTime::fromLocal(QDate(2026, 2, 28), QTime(23, 59)), u"Power"_s));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(page->thisMonthText(), u"Rs. 12,500"_s);
    EXPECT_EQ(page->allTimeText(), u"Rs. 13,500"_s);
    EXPECT_EQ(page->entries(), 2);
    const ExpenseListModel *rows = page->expenses();
    EXPECT_EQ(rows->data(rows->index(0), ExpenseListModel::SubtitleRole).toString(), u"1 Mar 2026"_s);
    // The description joins the date after a bullet; the row above has none and shows the date
    // alone.
    EXPECT_EQ(
        rows->data(rows->index(1), ExpenseListModel::SubtitleRole).toString(), u"28 Feb 2026 • Power"_s);
}

TEST_F(ExpensesScreenTest, LargestAmountsShowWhole)
{
    store(expense(u"e1"_s, u"Rent"_s, 9999999999.99, at(1)));
    store(expense(u"e2"_s, u"Salaries"_s, 9999999999.99, at(2)));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The exact sum is 19,999,999,999.98, rounded only for display. It must appear in full, with
    // no shortening or exponent.
    EXPECT_EQ(page->thisMonthText(), u"Rs. 20,000,000,000"_s);
    EXPECT_EQ(page->allTimeText(), u"Rs. 20,000,000,000"_s);
    const ExpenseListModel *rows = page->expenses();
    EXPECT_EQ(
        rows->data(rows->index(0), ExpenseListModel::AmountTextRole).toString(), u"Rs. 10,000,000,000"_s);
}

TEST_F(ExpensesScreenTest, EmptyListOffersToAddOne)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    expectEmptyPageOffersToAdd(page, u"No expenses recorded yet."_s, u"Add Expense"_s);
    EXPECT_EQ(page->dialog()->property("category").toString(), u"Rent"_s);
    // A new expense starts at the clock's present moment, time of day included, not at the start
    // of the day.
    EXPECT_EQ(page->dialog()->date(), at(20, 12));
}

TEST_F(ExpensesScreenTest, AmountMustBeANumberAboveZero)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    ExpenseDialogForm *form = page->dialog();
    // Past the backend's numeric(12,2) too: 9,999,999,999.995 rounds to 10,000,000,000.00; and
    // anything past the paisa, which the column would round (0.001 to 0.00). Those say why.
    const QString plain = u"Enter a valid amount"_s;
    const QString pastColumn = u"Enter a valid amount (at most 9,999,999,999.99)"_s;
    const QString pastPaisa = u"Enter a valid amount (at most two decimals)"_s;
    // The order of the checks decides the message when an amount breaks two rules. The sign comes
    // first, so -0.001 gets the plain text in spite of its three decimals; the upper limit comes
    // next, so 9999999999.995 is told of the maximum and not of the decimals. An exponent is read
    // as a number, which makes 1e-3 the same case as 0.001, and NaN and inf are refused like plain
    // words.
    const std::pair<QString, QString> cases[] = { { u"0"_s, plain }, { u"-10"_s, plain }, { u"abc"_s, plain },
        { u"NaN"_s, plain }, { u""_s, plain }, { u"inf"_s, plain }, { u"0.00"_s, plain },
        { u"-0.001"_s, plain }, { u"1e20"_s, pastColumn }, { u"1e300"_s, pastColumn },
        { u"10000000000"_s, pastColumn }, { u"9999999999.995"_s, pastColumn }, { u"0.001"_s, pastPaisa },
        { u"0.004"_s, pastPaisa }, { u"0.005"_s, pastPaisa }, { u"1e-3"_s, pastPaisa },
        { u"1.999"_s, pastPaisa }, { u"12.345"_s, pastPaisa } };
    for (const auto &[amount, message] : cases) {
        SCOPED_TRACE(amount.toStdString());
        page->openAdd();
        form->setProperty("amount", amount);
        form->save();
        EXPECT_EQ(form->amountError(), message);
    }
    EXPECT_TRUE(stored().isEmpty());

    // The category and date are left alone, so the dialog's defaults must be what is stored. The
    // texts are trimmed, and the blank description becomes no value.
    ASSERT_TRUE(typeAndSave(
        form, { { "amount", u" 0.5 "_s }, { "description", u"  "_s }, { "paymentMethod", u" cash "_s } }));
    EXPECT_EQ(snack(), u"Expense added."_s);
    ASSERT_EQ(stored().size(), 1);
    const Expense::Fields saved = stored().front().fields();
    EXPECT_DOUBLE_EQ(saved.amount, 0.5);
    EXPECT_EQ(saved.category, u"Rent"_s);
    EXPECT_FALSE(saved.description.has_value());
    EXPECT_EQ(saved.paymentMethod, u"cash"_s);
    EXPECT_EQ(saved.expenseDate, at(20, 12));
}

TEST_F(ExpensesScreenTest, EditingAnUnknownCategoryShowsAndSavesRent)
{
    store(expense(u"e1"_s, u"Snacks"_s, 1500, at(3)));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openEdit(0);
    ExpenseDialogForm *form = page->dialog();
    EXPECT_EQ(form->title(), u"Edit Expense"_s);
    // The dialog does not take over "Snacks" but falls back to Rent. Saving without touching the
    // field therefore writes Rent over the stored category, while the id and createdAt are kept.
    EXPECT_EQ(form->property("category").toString(), u"Rent"_s);
    EXPECT_EQ(form->property("amount").toString(), u"1500.0"_s);
    EXPECT_EQ(form->dateText(), u"3 Mar 2026"_s);
    form->save();
    ASSERT_TRUE(saveEnded(form));
    EXPECT_EQ(snack(), u"Expense updated."_s);
    const Expense::Fields saved = stored().front().fields();
    EXPECT_EQ(saved.id, u"e1"_s);
    EXPECT_EQ(saved.category, u"Rent"_s);
    EXPECT_EQ(saved.createdAt, at(1));
}

TEST_F(ExpensesScreenTest, DrawnHeaderAndCardReachThePage)
{
    store(expense(u"e1"_s, u"Utilities"_s, 1500, at(3)));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The card is drawn some time after the page opens, so its edit button is waited for before it
    // is clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("expenseEdit"); }, 20000));
    EXPECT_EQ(fixture->findItem("expensesThisMonth")->property("value").toString(), u"Rs. 1,500"_s);
    EXPECT_EQ(fixture->findItem("expensesEntries")->property("value").toString(), u"1"_s);

    fixture->click(fixture->findItem("expenseEdit"));
    // Looked up as a QObject because a Qt Quick Controls dialog is not an item itself.
    auto *dialog = fixture->find<QObject>("expenseDialog");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 20000));
    EXPECT_EQ(dialog->property("title").toString(), u"Edit Expense"_s);
    EXPECT_EQ(page->dialog()->property("amount").toString(), u"1500.0"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(ExpensesScreenTest, PickerSpansThreeYearsToTodayAndTakesTheDayStart)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openAdd();
    ExpenseDialogForm *form = page->dialog();
    DialogHost *dialogs = AppServices::instance()->dialogs();

    form->pickDate();
    QVariantMap request = openDialog();
    DatePickerModel *picker = dialogs->datePicker();
    ASSERT_NE(picker, nullptr);
    // The span is 3 x 365 = 1,095 days back from 20 March 2026. The leap day of 2024 lies within
    // it, so it begins on 21 March 2023 and not on the 20th.
    EXPECT_EQ(picker->firstDate(), QDate(2023, 3, 21));
    EXPECT_EQ(picker->lastDate(), QDate(2026, 3, 20));
    dialogs->dismiss(request.value(u"id"_s).toInt());
    // The form hears of the dismissal only from a later timer. Without this wait the date would be
    // compared before the answer could have changed it, and the check would prove nothing.
    ASSERT_TRUE(test::waitPastAnswers());
    EXPECT_EQ(form->date(), at(20, 12));

    form->pickDate();
    request = openDialog();
    // The month counts from zero, so 2 is March. The picker is fetched again for this second
    // dialog, as the earlier pointer belongs to the dismissed one.
    dialogs->datePicker()->select(2026, 2, 2);
    dialogs->accept(request.value(u"id"_s).toInt());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->date() != at(20, 12); }, 20000));
    // A picked day carries no time of day: the noon of the default gives way to local midnight.
    EXPECT_EQ(form->date(), DateTime::localMidnight(QDate(2026, 3, 2)));
}

TEST_F(ExpensesScreenTest, SignedOutSaveShowsTheFailureInTheDialog)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // An amount of 100 passes the amount checks, which leaves the missing sign-in as the reason
    // for the failure.
    expectSignedOutAddFails(page, "amount", u"100"_s, u"You must be logged in to manage expenses."_s);
}

} // namespace
} // namespace tovira
