#include "services/local_db/tables/invoices_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(InvoicesTable, TOVIRA_INVOICES_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
