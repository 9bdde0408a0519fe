#include "models/prescription_item.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(PrescriptionItem, TOVIRA_PRESCRIPTION_ITEM_JSON)

} // namespace tovira
