#include "models/prescription.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Prescription, TOVIRA_PRESCRIPTION_JSON)

} // namespace tovira
