#include "models/lab_report.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

LabReport LabReport::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return LabReport(Fields {
        .id = r.requiredText(u"id"_s),
        .patientId = r.requiredText(u"patient_id"_s),
        .patientName = QString(),
        .visitId = r.optionalText(u"visit_id"_s),
        .reportType = r.textOr(u"report_type"_s, u"General"_s),
        .status = r.textOr(u"status"_s, u"pending"_s),
        .summary = r.optionalText(u"summary"_s),
        .filePath = r.optionalText(u"file_path"_s),
        .fileName = r.optionalText(u"file_name"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder LabReport::toInsertJson(const QString &uploadedBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"patient_id"_s, _f.patientId);
    presentOrNull(body, u"visit_id"_s, _f.visitId);
    body.add(u"report_type"_s, _f.reportType);
    body.add(u"status"_s, _f.status);
    nonEmptyOrNull(body, u"summary"_s, _f.summary);
    // Set by the file upload, not by the user: a copy pulled before the upload must not
    // erase the stored path.
    whenPresent(body, u"file_path"_s, _f.filePath);
    whenPresent(body, u"file_name"_s, _f.fileName);
    body.add(u"uploaded_by"_s, uploadedBy);
    return body;
}

} // namespace tovira
