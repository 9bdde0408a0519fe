#include "models/appointment.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Appointment, TOVIRA_APPOINTMENT_JSON)

} // namespace tovira
