#include "services/local_db/tables/prescription_items_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(PrescriptionItemsTable, TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
