#include "services/local_db/tables/visits_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(VisitsTable, TOVIRA_VISITS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
