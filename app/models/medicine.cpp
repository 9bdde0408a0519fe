#include "models/medicine.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Medicine, TOVIRA_MEDICINE_JSON)

QString Medicine::displayName() const
{
    if (_f->strength && !_f->strength->isEmpty())
        return _f->medicineName + u" ("_s + *_f->strength + u')';
    return _f->medicineName;
}

} // namespace tovira
