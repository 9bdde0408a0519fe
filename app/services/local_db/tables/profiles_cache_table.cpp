#include "services/local_db/tables/profiles_cache_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(ProfilesCacheTable, TOVIRA_PROFILES_CACHE_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
