#include "features/expenses/providers/expense_notifier.h"

#include "repositories/expense_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QCoro::Task<void> discardResult(QCoro::Task<Expense> task)
{
    co_await std::move(task);
}

} // namespace

ExpenseNotifier::ExpenseNotifier(
    std::shared_ptr<ExpenseRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<bool> ExpenseNotifier::_run(std::function<QCoro::Task<void>(QString)> operation)
{
    return runClinicOperation<ExpenseNotifier, ExpenseFormState>(
        this, _profile, u"manage expenses"_s, std::move(operation));
}

QCoro::Task<bool> ExpenseNotifier::createExpense(Expense expense)
{
    return _run([repository = _repository, expense](QString clinicId) {
        return discardResult(repository->createExpense(expense, clinicId));
    });
}

QCoro::Task<bool> ExpenseNotifier::updateExpense(Expense expense)
{
    return _run([repository = _repository, expense](QString clinicId) {
        return discardResult(repository->updateExpense(expense, clinicId));
    });
}

} // namespace tovira
