#include "services/local_db/tables/lab_reports_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(LabReportsTable, TOVIRA_LAB_REPORTS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
