/*
 * Writes expenses to the local database through one shared routine and reads them back as a live
 * list. Create and update differ only in the pending operation they pass to it.
 */
#include "repositories/expense_repository.h"

#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

ExpenseRepository::ExpenseRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Expense> ExpenseRepository::write(Expense expense, QString clinicId, QString localOp)
{
    auto database = _database;
    ExpensesTableCompanion row = local_rows::toRow(expense, clinicId);
    // The author is written once, by the push's answer.
    row.recordedBy = {};
    row.localOp = localOp;
    // Stamping changes the row itself, so it has to come before the row is moved into the upsert.
    co_await stampEdit(*database, row);
    co_await database->upsertRow(database->expensesTable(), std::move(row));
    // This is the caller's record, not one read back, so a recorder it carried is still in it
    // though none was written.
    co_return expense;
}

QCoro::Task<Expense> ExpenseRepository::createExpense(Expense expense, QString clinicId)
{
    return write(std::move(expense), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Expense> ExpenseRepository::updateExpense(Expense expense, QString clinicId)
{
    return write(std::move(expense), std::move(clinicId), u"update"_s);
}

LiveQuery<QList<Expense>> ExpenseRepository::watchExpenses(QString clinicId) const
{
    return _database->watchExpenses(std::move(clinicId)).mapEach(&ExpenseRepository::toExpense);
}

Expense ExpenseRepository::toExpense(const ExpensesTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
