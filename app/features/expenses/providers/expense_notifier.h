#pragma once

#include "models/expense.h"
#include "platform/providers/action_notifier.h"
#include "repositories/expense_repository.h"

namespace tovira {

/// The expenses screen's state: busy flag and failure text.
using ExpenseFormState = ActionState;

/// Records and edits expenses of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class ExpenseNotifier : public RepositoryForwardingNotifier<ExpenseRepository, u"manage expenses">
{
    Q_OBJECT

public:
    using RepositoryForwardingNotifier::RepositoryForwardingNotifier;

    QCoro::Task<bool> createExpense(Expense expense)
    {
        return forward(&ExpenseRepository::createExpense, std::move(expense));
    }
    QCoro::Task<bool> updateExpense(Expense expense)
    {
        return forward(&ExpenseRepository::updateExpense, std::move(expense));
    }
};

} // namespace tovira
