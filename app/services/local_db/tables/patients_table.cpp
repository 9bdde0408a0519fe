#include "services/local_db/tables/patients_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(PatientsTable, TOVIRA_PATIENTS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
