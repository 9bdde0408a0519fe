#include "models/patient.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Patient, TOVIRA_PATIENT_JSON)

} // namespace tovira
