#pragma once

#include "features/expenses/providers/expense_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/expense_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider;
extern const Provider<std::shared_ptr<ExpenseNotifier>> expenseFormProvider;
/// Every expense of the current clinic, newest first; [] when signed out.
extern const Provider<AsyncValue<QList<Expense>>> allExpensesProvider;

} // namespace tovira
