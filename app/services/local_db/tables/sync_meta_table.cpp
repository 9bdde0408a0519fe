#include "services/local_db/tables/sync_meta_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(SyncMetaTable, TOVIRA_SYNC_META_TABLE_COLUMNS, u"entity_table"_s)

} // namespace tovira
