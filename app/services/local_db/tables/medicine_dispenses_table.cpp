#include "services/local_db/tables/medicine_dispenses_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(MedicineDispensesTable, TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
