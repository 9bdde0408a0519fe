#pragma once

#include "models/expense.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class ExpenseRepository;

/// The expenses screen's state: busy flag and failure text.
using ExpenseFormState = ActionState;

/// Records and edits expenses of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class ExpenseNotifier : public RepositoryActionNotifier<ExpenseRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> createExpense(Expense expense);
    QCoro::Task<bool> updateExpense(Expense expense);
};

} // namespace tovira
