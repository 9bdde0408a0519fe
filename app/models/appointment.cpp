#include "models/appointment.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Appointment, TOVIRA_APPOINTMENT_JSON)

JsonObjectBuilder Appointment::toInsertJson(const QString &createdBy) const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    body.add(u"created_by"_s, createdBy);
    return body;
}

} // namespace tovira
