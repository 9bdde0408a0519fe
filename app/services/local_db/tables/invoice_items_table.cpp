#include "services/local_db/tables/invoice_items_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(InvoiceItemsTable, TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
