#include "models/doctor.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Doctor, TOVIRA_DOCTOR_JSON)

QString Doctor::displayName() const
{
    QString name = u"Dr. "_s + _f->fullName;
    if (_f->specialization && !_f->specialization->isEmpty())
        name += u" ("_s + *_f->specialization + u')';
    return name;
}

} // namespace tovira
