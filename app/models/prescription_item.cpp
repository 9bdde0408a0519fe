#include "models/prescription_item.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PrescriptionItem PrescriptionItem::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return PrescriptionItem(Fields {
        .id = r.requiredText(u"id"_s),
        .prescriptionId = r.requiredText(u"prescription_id"_s),
        .medicineId = r.optionalText(u"medicine_id"_s),
        .medicineNameSnapshot = r.requiredText(u"medicine_name_snapshot"_s),
        .strengthSnapshot = r.optionalText(u"strength_snapshot"_s),
        .dosage = r.optionalText(u"dosage"_s),
        .frequency = r.optionalText(u"frequency"_s),
        .duration = r.optionalText(u"duration"_s),
        .durationUnit = r.optionalText(u"duration_unit"_s),
        .route = r.optionalText(u"route"_s),
        .instructions = r.optionalText(u"instructions"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
    });
}

JsonObjectBuilder PrescriptionItem::toInsertJson() const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"prescription_id"_s, _f.prescriptionId);
    // The medicine and its strength are copied when the line is made and never edited.
    whenPresent(body, u"medicine_id"_s, _f.medicineId);
    body.add(u"medicine_name_snapshot"_s, _f.medicineNameSnapshot);
    whenPresent(body, u"strength_snapshot"_s, _f.strengthSnapshot);
    nonEmptyOrNull(body, u"dosage"_s, _f.dosage);
    nonEmptyOrNull(body, u"frequency"_s, _f.frequency);
    nonEmptyOrNull(body, u"duration"_s, _f.duration);
    nonEmptyOrNull(body, u"duration_unit"_s, _f.durationUnit);
    nonEmptyOrNull(body, u"route"_s, _f.route);
    nonEmptyOrNull(body, u"instructions"_s, _f.instructions);
    return body;
}

} // namespace tovira
