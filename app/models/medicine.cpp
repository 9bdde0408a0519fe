#include "models/medicine.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Medicine, TOVIRA_MEDICINE_JSON)

JsonObjectBuilder Medicine::toInsertJson() const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    return body;
}

QString Medicine::displayName() const
{
    if (_f.strength && !_f.strength->isEmpty())
        return _f.medicineName + u" ("_s + *_f.strength + u')';
    return _f.medicineName;
}

} // namespace tovira
