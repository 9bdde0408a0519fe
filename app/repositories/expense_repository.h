#pragma once

#include "models/expense.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/expenses_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

class AppDatabase;

/// The clinic's expenses in the local database: record, edit, and the live list. The
/// recorder is never written here: the push names the signed-in user.
class ExpenseRepository
{
public:
    explicit ExpenseRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the record as pending "insert", with no recorder.
    QCoro::Task<Expense> createExpense(Expense expense, QString clinicId);
    /// Stores the record as pending "update", keeping the stored recorder.
    QCoro::Task<Expense> updateExpense(Expense expense, QString clinicId);
    /// Every expense of the clinic, newest expense date first.
    [[nodiscard]] LiveQuery<QList<Expense>> watchExpenses(QString clinicId) const;

    [[nodiscard]] static Expense toExpense(const ExpensesTableData &row);

private:
    QCoro::Task<Expense> write(Expense expense, QString clinicId, QString localOp);

    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
