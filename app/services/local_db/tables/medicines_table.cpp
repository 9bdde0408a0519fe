#include "services/local_db/tables/medicines_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(MedicinesTable, TOVIRA_MEDICINES_TABLE_COLUMNS, u"id"_s)

} // namespace tovira
