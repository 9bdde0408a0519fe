/*
 * Passes an expense to the matching repository method through runOnRepository, under one shared
 * action phrase, so creating and editing differ only in the method they name.
 */
#include "features/expenses/providers/expense_notifier.h"

#include "repositories/expense_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage expenses"_s;
}

QCoro::Task<bool> ExpenseNotifier::createExpense(Expense expense)
{
    return runOnRepository(verb, &ExpenseRepository::createExpense, std::move(expense));
}

QCoro::Task<bool> ExpenseNotifier::updateExpense(Expense expense)
{
    return runOnRepository(verb, &ExpenseRepository::updateExpense, std::move(expense));
}

} // namespace tovira
