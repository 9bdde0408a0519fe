#include "models/appointment.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Appointment Appointment::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Appointment(Fields {
        .id = r.requiredText(u"id"_s),
        .patientId = r.requiredText(u"patient_id"_s),
        .patientName = QString(),
        .scheduledAt = r.strictDateTime(u"scheduled_at"_s).toLocal(),
        .status = r.textOr(u"status"_s, u"scheduled"_s),
        .reason = r.optionalText(u"reason"_s),
        .notes = r.optionalText(u"notes"_s),
        .doctorName = r.optionalText(u"doctor_name"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Appointment::toInsertJson(const QString &createdBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"patient_id"_s, _f.patientId);
    body.add(u"scheduled_at"_s, _f.scheduledAt.toUtcIso8601String());
    body.add(u"status"_s, _f.status);
    nonEmptyOrNull(body, u"reason"_s, _f.reason);
    nonEmptyOrNull(body, u"notes"_s, _f.notes);
    nonEmptyOrNull(body, u"doctor_name"_s, _f.doctorName);
    body.add(u"created_by"_s, createdBy);
    return body;
}

} // namespace tovira
