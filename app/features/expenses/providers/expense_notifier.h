#pragma once

#include "models/expense.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class ExpenseRepository;

/// The expenses screen's state: busy flag and failure text.
struct ExpenseFormState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Records and edits expenses of the signed-in user's clinic; each operation
/// answers whether it succeeded and leaves its failure's text in the state.
class ExpenseNotifier : public ActionNotifierOf<ExpenseFormState>
{
    Q_OBJECT

public:
    ExpenseNotifier(
        std::shared_ptr<ExpenseRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<bool> createExpense(Expense expense);
    QCoro::Task<bool> updateExpense(Expense expense);

private:
    QCoro::Task<bool> _run(std::function<QCoro::Task<void>(QString)> operation);

    std::shared_ptr<ExpenseRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
