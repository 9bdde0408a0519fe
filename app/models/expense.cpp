#include "models/expense.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Expense, TOVIRA_EXPENSE_JSON)

} // namespace tovira
