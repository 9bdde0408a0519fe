#include "services/local_db/tables/expenses_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(ExpensesTable, TOVIRA_EXPENSES_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
