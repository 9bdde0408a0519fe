/*
 * Maps expense calls onto the expenses table, with RemoteTable doing the sending and the
 * conversion.
 */
#include "services/database/expense_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

ExpenseService::ExpenseService(SupabaseClient &client)
    : _expenses(client, u"expenses"_s)
{
}

// The expense is serialised before the task is returned, so the caller may drop both arguments
// while the request runs.
QCoro::Task<Expense> ExpenseService::pushExpense(const Expense &expense, const QString &recordedBy) const
{
    return _expenses.push<Expense>(expense.toInsertJson(recordedBy).toJson());
}

QCoro::Task<QList<Expense>> ExpenseService::pullExpensesSince(const DateTime &since) const
{
    return _expenses.pullSince<Expense>(u"updated_at"_s, since);
}

} // namespace tovira
