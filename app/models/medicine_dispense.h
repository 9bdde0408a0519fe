#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a MedicineDispense, in the order of the record's table.
struct MedicineDispenseFields
{
    QString id {};
    std::optional<QString> prescriptionItemId {};
    QString medicineId {};
    QString medicineNameSnapshot {};
    qint64 quantityDispensed = 0;
    DateTime dispensedAt {};
    std::optional<QString> dispensedBy {};
    DateTime createdAt {};

    bool operator==(const MedicineDispenseFields &) const = default;
};

/// One dispensing of a quantity of a medicine, optionally against a prescription line.
class MedicineDispense : public SharedRecord<MedicineDispense, MedicineDispenseFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h). A dispense is written once and
    /// never edited: nothing of it can be cleared.
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::prescriptionItemId, u"prescription_item_id", json_read::optionalText),
        jsonField(&Fields::medicineId, u"medicine_id", json_read::text),
        jsonField(&Fields::medicineNameSnapshot, u"medicine_name_snapshot", json_read::text),
        jsonField(&Fields::quantityDispensed, u"quantity_dispensed", json_read::whole),
        jsonField(&Fields::dispensedAt, u"dispensed_at", json_read::strictTime),
        jsonField(&Fields::dispensedBy, u"dispensed_by", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::MedicineDispense, Q_RELOCATABLE_TYPE);
