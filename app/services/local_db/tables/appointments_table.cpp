#include "services/local_db/tables/appointments_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(AppointmentsTable, TOVIRA_APPOINTMENTS_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
