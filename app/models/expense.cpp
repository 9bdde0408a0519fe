/*
 * Fills an expense from a backend row; a null amount becomes 0.0, a null expense_date throws.
 */
#include "models/expense.h"

namespace tovira {

Expense::Fields Expense::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
