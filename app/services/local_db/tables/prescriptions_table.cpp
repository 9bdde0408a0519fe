#include "services/local_db/tables/prescriptions_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(PrescriptionsTable, TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
