#include "features/expenses/screens/expenses_view.h"

#include "core/navigation/back_navigation.h"
#include "core/utils/clock.h"
#include "features/expenses/providers/expense_providers.h"
#include "main/app_services.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

ExpensesView::ExpensesView(QObject *parent)
    : QObject(parent)
    , _container(AppServices::instance()->container())
{
    connect(&_expenses, &RecordListModel::rowsDelivered, this, &ExpensesView::totalsChanged);
    connect(&_expenses, &RecordListModel::statusChanged, this, &ExpensesView::statusChanged);
    _dialog.setContainer(_container);
    if (_container)
        bindListModel(*_container, allExpensesProvider, &_expenses);
}

double ExpensesView::thisMonth() const
{
    const QDate today = Clock::now().localDate();
    double sum = 0;
    for (const Expense &expense : _expenses.records()) {
        const QDate day = expense.fields().expenseDate.localDate();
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

bool ExpensesView::loading() const
{
    // A reload keeps the rows it has; only the first load shows the spinner.
    return _expenses.loading() && _expenses.rowCount() == 0 && _expenses.errorMessage().isEmpty();
}

QString ExpensesView::failureText() const
{
    return _expenses.errorMessage().isEmpty() ? QString()
                                              : u"Failed to load expenses: "_s + _expenses.errorMessage();
}

void ExpensesView::refresh()
{
    if (_container)
        _container->invalidate(allExpensesProvider);
}

void ExpensesView::back()
{
    if (AppRouter *router = AppServices::instance()->router())
        BackNavigation::backOr(*router, u"/dashboard"_s);
}

void ExpensesView::openAdd()
{
    _dialog.start(std::nullopt);
    Q_EMIT dialogRequested();
}

void ExpensesView::openEdit(int row)
{
    if (row < 0 || row >= _expenses.rowCount())
        return;
    _dialog.start(_expenses.records().at(row));
    Q_EMIT dialogRequested();
}

} // namespace tovira
