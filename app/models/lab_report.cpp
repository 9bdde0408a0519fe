#include "models/lab_report.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(LabReport, TOVIRA_LAB_REPORT_JSON)

} // namespace tovira
