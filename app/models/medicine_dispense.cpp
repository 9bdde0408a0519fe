#include "models/medicine_dispense.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(MedicineDispense, TOVIRA_MEDICINE_DISPENSE_JSON)

} // namespace tovira
