#include "services/local_db/tables/clinics_cache_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(ClinicsCacheTable, TOVIRA_CLINICS_CACHE_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
