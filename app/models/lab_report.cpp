#include "models/lab_report.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(LabReport, TOVIRA_LAB_REPORT_JSON)

JsonObjectBuilder LabReport::toInsertJson(const QString &uploadedBy) const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    body.add(u"uploaded_by"_s, uploadedBy);
    return body;
}

} // namespace tovira
