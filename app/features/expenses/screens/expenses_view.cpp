/*
 * Binds the expense list and dialog to the page base and computes the page's totals. Both sums
 * walk the model's current records on each call, so nothing is cached.
 */
#include "features/expenses/screens/expenses_view.h"

#include "core/utils/clock.h"
#include "features/expenses/providers/expense_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

ExpensesView::ExpensesView(QObject *parent)
    : EditableRecordPageView(u"Failed to load expenses: "_s, parent)
{
    bindPage(allExpensesProvider, &_expenses, &_dialog);
}

double ExpensesView::thisMonth() const
{
    const QDate today = clock().now().localDate();
    double sum = 0;
    for (const Expense &expense : _expenses.records()) {
        const QDate day = expense.fields().expenseDate.localDate();
        // The year must match too, or last March would count towards this March. Both days are
        // local dates.
        if (day.year() == today.year() && day.month() == today.month())
            sum += expense.fields().amount;
    }
    return sum;
}

double ExpensesView::allTime() const
{
    double sum = 0;
    for (const Expense &expense : _expenses.records())
        sum += expense.fields().amount;
    return sum;
}

} // namespace tovira
