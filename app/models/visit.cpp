#include "models/visit.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Visit Visit::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Visit(Fields {
        .id = r.requiredText(u"id"_s),
        .patientId = r.requiredText(u"patient_id"_s),
        .doctorId = r.optionalText(u"doctor_id"_s),
        .visitDate = r.strictDateTime(u"visit_date"_s),
        .chiefComplaint = r.optionalText(u"chief_complaint"_s),
        .symptoms = r.optionalText(u"symptoms"_s),
        .diagnosis = r.optionalText(u"diagnosis"_s),
        .bloodPressure = r.optionalText(u"blood_pressure"_s),
        .pulse = r.optionalText(u"pulse"_s),
        .temperature = r.optionalText(u"temperature"_s),
        .oxygenSaturation = r.optionalText(u"oxygen_saturation"_s),
        .weight = r.optionalText(u"weight"_s),
        .height = r.optionalText(u"height"_s),
        .doctorNotes = r.optionalText(u"doctor_notes"_s),
        .followUpDate = r.lenientDateTime(u"follow_up_date"_s),
        .visitType = r.optionalText(u"visit_type"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Visit::toInsertJson(const InsertArgs &args) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"patient_id"_s, args.patientId);
    presentOrNull(body, u"doctor_id"_s, args.doctorId);
    nonEmptyOrNull(body, u"chief_complaint"_s, _f.chiefComplaint);
    nonEmptyOrNull(body, u"symptoms"_s, _f.symptoms);
    nonEmptyOrNull(body, u"diagnosis"_s, _f.diagnosis);
    nonEmptyOrNull(body, u"blood_pressure"_s, _f.bloodPressure);
    nonEmptyOrNull(body, u"pulse"_s, _f.pulse);
    nonEmptyOrNull(body, u"temperature"_s, _f.temperature);
    nonEmptyOrNull(body, u"oxygen_saturation"_s, _f.oxygenSaturation);
    nonEmptyOrNull(body, u"weight"_s, _f.weight);
    nonEmptyOrNull(body, u"height"_s, _f.height);
    nonEmptyOrNull(body, u"doctor_notes"_s, _f.doctorNotes);
    dateOrNull(body, u"follow_up_date"_s, _f.followUpDate);
    nonEmptyOrNull(body, u"visit_type"_s, _f.visitType);
    whenNonEmpty(body, u"created_by"_s, args.createdBy);
    return body;
}

} // namespace tovira
