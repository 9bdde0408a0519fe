#include "models/prescription_item.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(PrescriptionItem, TOVIRA_PRESCRIPTION_ITEM_JSON)

JsonObjectBuilder PrescriptionItem::toInsertJson() const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    return body;
}

} // namespace tovira
