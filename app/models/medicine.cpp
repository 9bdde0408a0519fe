#include "models/medicine.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Medicine Medicine::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Medicine(Fields {
        .id = r.requiredText(u"id"_s),
        .medicineName = r.requiredText(u"medicine_name"_s),
        .genericName = r.optionalText(u"generic_name"_s),
        .strength = r.optionalText(u"strength"_s),
        .dosageForm = r.optionalText(u"dosage_form"_s),
        .manufacturer = r.optionalText(u"manufacturer"_s),
        .instructions = r.optionalText(u"instructions"_s),
        .isActive = r.flagOr(u"is_active"_s, true),
        .stockQuantity = r.wholeOr(u"stock_quantity"_s, 0),
        .lowStockThreshold = r.optionalWhole(u"low_stock_threshold"_s),
        .unit = r.optionalText(u"unit"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Medicine::toInsertJson() const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"medicine_name"_s, _f.medicineName);
    nonEmptyOrNull(body, u"generic_name"_s, _f.genericName);
    nonEmptyOrNull(body, u"strength"_s, _f.strength);
    nonEmptyOrNull(body, u"dosage_form"_s, _f.dosageForm);
    nonEmptyOrNull(body, u"manufacturer"_s, _f.manufacturer);
    nonEmptyOrNull(body, u"instructions"_s, _f.instructions);
    body.add(u"is_active"_s, _f.isActive);
    body.add(u"stock_quantity"_s, _f.stockQuantity);
    presentOrNull(body, u"low_stock_threshold"_s, _f.lowStockThreshold);
    nonEmptyOrNull(body, u"unit"_s, _f.unit);
    return body;
}

QString Medicine::displayName() const
{
    if (_f.strength && !_f.strength->isEmpty())
        return _f.medicineName + u" ("_s + *_f.strength + u')';
    return _f.medicineName;
}

} // namespace tovira
