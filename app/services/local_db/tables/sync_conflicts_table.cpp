#include "services/local_db/tables/sync_conflicts_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(SyncConflictsTable, TOVIRA_SYNC_CONFLICTS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
