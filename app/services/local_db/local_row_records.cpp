#include "services/local_db/local_row_records.h"

#include "services/local_db/sql/record_mapping.h"

namespace tovira::local_rows {

TOVIRA_RECORD_TABLES(TOVIRA_IMPLEMENT_RECORD_MAPPING)

} // namespace tovira::local_rows
