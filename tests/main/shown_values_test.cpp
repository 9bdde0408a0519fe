/*
 * Drives the expenses page in a window and compares the figures drawn there with the amounts
 * typed. One test saves amounts through the dialog and reads them back from the edit field; the
 * other stores the largest amount and measures the card figures at several widths in both themes.
 * Both add expenses through addExpense, which ends with the dialog closed and the window at rest,
 * so that the next click meets a settled page.
 */
#include "core/theme/app_theme.h"
#include "driven_window_fixture.h"
#include "features/expenses/providers/expense_providers.h"
#include "support/rendered_tree.h"

#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// Figures as the window draws them: amounts put back into the field that edits them, and
/// totals on the cards at every width of the frame.
class ShownValues : public test::DrivenWindowFixture
{
protected:
    /// Adds an expense through the dialog, as staff do.
    void addExpense(const QString &amount)
    {
        click(item("addExpenseButton"));
        ASSERT_TRUE(waitUntil([&] { return dialogOpen("expenseDialog"); }));
        type("expenseAmountField", amount);
        click(item("expenseDialogSave"));
        // The dialog closing is the sign that the save was accepted. If it stays open, the message
        // gives the field's error, its text and the dialog's error.
        ASSERT_TRUE(waitUntil([&] { return !dialogOpen("expenseDialog"); }))
            << textOf("expenseAmountFieldError").toStdString() << " | "
            << textOf("expenseAmountField").toStdString() << " | "
            << textOf("expenseDialogError").toStdString();
        ASSERT_TRUE(test::waitForRest(window));
    }

    /// The expense cards' edit buttons, top to bottom.
    QList<QQuickItem *> editButtons() const
    {
        QList<QQuickItem *> buttons;
        for (QQuickItem *each : test::RenderedTree(window, {}).visibleItems()) {
            if (each->objectName() == u"expenseEdit"_s)
                buttons.append(each);
        }
        // The order of items in the tree need not be their order on screen, so the scene position
        // decides: the first button is then the topmost card's.
        std::sort(buttons.begin(), buttons.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return buttons;
    }
};

// A whole amount comes back with one decimal, 1500 as "1500.0", while a fraction keeps just its
// own digits.
TEST_F(ShownValues, AnExpenseIsEditedWithItsAmountAsTheShortestDecimalTextUpToTheColumnsMaximum)
{
    // Typed, stored and shown again for editing: the same number, never in exponent form.
    const std::pair<QString, QString> amounts[] = {
        { u"1000000"_s, u"1000000.0"_s },
        { u"1500"_s, u"1500.0"_s },
        { u"0.5"_s, u"0.5"_s },
        { u"12345678.9"_s, u"12345678.9"_s },
        { u"1000000000"_s, u"1000000000.0"_s },
        { u"9999999999.99"_s, u"9999999999.99"_s },
    };
    openPage(u"/expenses"_s, "expensesScreen");
    for (const auto &[typed, shown] : amounts) {
        SCOPED_TRACE(typed.toStdString());
        addExpense(typed);
        // Each new expense has the latest date, so it lists first.
        const QList<QQuickItem *> edits = editButtons();
        ASSERT_FALSE(edits.isEmpty());
        click(edits.front());
        ASSERT_TRUE(waitUntil([&] { return dialogOpen("expenseDialog"); }));
        EXPECT_EQ(textOf("expenseAmountField"), shown);
        // Escape closes the dialog without pressing save. The wait keeps the next addExpense from
        // meeting a dialog that is still closing.
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !dialogOpen("expenseDialog"); }));
        ASSERT_TRUE(test::waitForRest(window));
    }
    grab(u"expenses-large-amounts"_s);
}

TEST_F(ShownValues, TheExpenseCardsShowTheirFiguresWholeAtEveryWidthUpToTheColumnsMaximum)
{
    openPage(u"/expenses"_s, "expensesScreen");
    addExpense(u"9999999999.99"_s);
    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        for (const int width : { 800, 900, 1050, 1366, 1920 }) {
            SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
            ASSERT_TRUE(test::resizeTo(window, width, width == 1366 ? 800 : 720));
            for (const char *card : { "expensesThisMonth", "expensesAllTime", "expensesEntries" }) {
                QQuickItem *value = test::QuickFixture::findIn(item(card), u"statCardValue"_s);
                ASSERT_NE(value, nullptr) << card;
                EXPECT_FALSE(value->property("truncated").toBool()) << card << " cuts its figure";
                // Half a pixel is allowed for fractional text widths: 120.4 in an item 120 wide
                // passes, 120.6 does not.
                EXPECT_LE(value->property("contentWidth").toReal(), value->width() + 0.5) << card;
                EXPECT_TRUE(test::RenderedTree(window, {}).isShownWhole(value)) << card;
            }
            // The card rounds to whole rupees, so 9999999999.99 becomes 10,000,000,000, one digit
            // longer than the whole part that was typed.
            EXPECT_EQ(item("expensesAllTime")->property("value").toString(), u"Rs. 10,000,000,000"_s);
            if (width == 1366 || width == 800)
                grab(u"expenses-cards-%1-%2"_s.arg(width).arg(dark ? u"dark"_s : u"light"_s));
        }
    }
    // The theme is held by the AppServices instance and not by this test, so it is turned back to
    // light.
    AppServices::instance()->setDarkTheme(false);
}

} // namespace
} // namespace tovira
