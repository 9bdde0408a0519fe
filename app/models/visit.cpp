#include "models/visit.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Visit, TOVIRA_VISIT_JSON)

JsonObjectBuilder Visit::toInsertJson(const InsertArgs &args) const
{
    Fields sent = _f;
    sent.patientId = args.patientId;
    sent.doctorId = args.doctorId;
    JsonObjectBuilder body;
    writeFields(body, sent);
    insert_body::whenNonEmpty(body, u"created_by"_s, args.createdBy);
    return body;
}

} // namespace tovira
