#include "models/medicine_dispense.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineDispense MedicineDispense::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return MedicineDispense(Fields {
        .id = r.requiredText(u"id"_s),
        .prescriptionItemId = r.optionalText(u"prescription_item_id"_s),
        .medicineId = r.requiredText(u"medicine_id"_s),
        .medicineNameSnapshot = r.requiredText(u"medicine_name_snapshot"_s),
        .quantityDispensed = r.requiredWhole(u"quantity_dispensed"_s),
        .dispensedAt = r.strictDateTime(u"dispensed_at"_s),
        .dispensedBy = r.optionalText(u"dispensed_by"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
    });
}

JsonObjectBuilder MedicineDispense::toInsertJson(const QString &dispensedBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    // A dispense is written once and never edited: nothing of it can be cleared.
    whenPresent(body, u"prescription_item_id"_s, _f.prescriptionItemId);
    body.add(u"medicine_id"_s, _f.medicineId);
    body.add(u"medicine_name_snapshot"_s, _f.medicineNameSnapshot);
    body.add(u"quantity_dispensed"_s, _f.quantityDispensed);
    body.add(u"dispensed_at"_s, _f.dispensedAt.toIso8601String());
    whenNonEmpty(body, u"dispensed_by"_s, dispensedBy);
    return body;
}

} // namespace tovira
