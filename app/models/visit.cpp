#include "models/visit.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Visit, TOVIRA_VISIT_JSON)

} // namespace tovira
