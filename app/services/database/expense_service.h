#pragma once

#include "models/expense.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes expenses to the backend and pulls the changed ones.
class ExpenseService
{
public:
    explicit ExpenseService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Expense> pushExpense(const Expense &expense, const QString &recordedBy) const;
    [[nodiscard]] QCoro::Task<QList<Expense>> pullExpensesSince(const DateTime &since) const;

private:
    RemoteTable _expenses;
};

} // namespace tovira
