#include "services/local_db/tables/doctors_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(DoctorsTable, TOVIRA_DOCTORS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
