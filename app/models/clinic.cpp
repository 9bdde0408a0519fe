#include "models/clinic.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Clinic, TOVIRA_CLINIC_JSON)

} // namespace tovira
