#include "models/medicine_dispense.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(MedicineDispense, TOVIRA_MEDICINE_DISPENSE_JSON)

JsonObjectBuilder MedicineDispense::toInsertJson(const QString &dispensedBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    writeFields(body, _f);
    whenNonEmpty(body, u"dispensed_by"_s, dispensedBy);
    return body;
}

} // namespace tovira
