#include "features/expenses/providers/expense_notifier.h"

#include "repositories/expense_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage expenses"_s;
}

QCoro::Task<bool> ExpenseNotifier::createExpense(Expense expense)
{
    return run(verb, [repository = _repository, expense](QString clinicId) {
        return discardResult(repository->createExpense(expense, clinicId));
    });
}

QCoro::Task<bool> ExpenseNotifier::updateExpense(Expense expense)
{
    return run(verb, [repository = _repository, expense](QString clinicId) {
        return discardResult(repository->updateExpense(expense, clinicId));
    });
}

} // namespace tovira
