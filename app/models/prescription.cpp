#include "models/prescription.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Prescription Prescription::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Prescription(Fields {
        .id = r.requiredText(u"id"_s),
        .visitId = r.requiredText(u"visit_id"_s),
        .patientId = r.requiredText(u"patient_id"_s),
        .doctorId = r.optionalText(u"doctor_id"_s),
        .prescriptionDate = r.strictDateTime(u"prescription_date"_s),
        .instructions = r.optionalText(u"instructions"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .items = {},
    });
}

JsonObjectBuilder Prescription::toInsertJson() const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"visit_id"_s, _f.visitId);
    body.add(u"patient_id"_s, _f.patientId);
    presentOrNull(body, u"doctor_id"_s, _f.doctorId);
    body.add(u"prescription_date"_s, _f.prescriptionDate.toIso8601String());
    nonEmptyOrNull(body, u"instructions"_s, _f.instructions);
    return body;
}

} // namespace tovira
