#include "models/prescription.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Prescription, TOVIRA_PRESCRIPTION_JSON)

JsonObjectBuilder Prescription::toInsertJson() const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    return body;
}

} // namespace tovira
