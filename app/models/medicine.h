#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a Medicine, in the order of the record's table.
struct MedicineFields
{
    QString id {};
    QString medicineName {};
    std::optional<QString> genericName {};
    std::optional<QString> strength {};
    std::optional<QString> dosageForm {};
    std::optional<QString> manufacturer {};
    std::optional<QString> instructions {};
    bool isActive = true;
    qint64 stockQuantity = 0;
    std::optional<qint64> lowStockThreshold {};
    std::optional<QString> unit {};
    DateTime createdAt {};
    DateTime updatedAt {};

    bool operator==(const MedicineFields &) const = default;
};

/// One catalogue medicine with its stock.
class Medicine : public SharedRecord<Medicine, MedicineFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::medicineName, u"medicine_name", json_read::text),
        jsonField(&Fields::genericName, u"generic_name", json_read::optionalText),
        jsonField(&Fields::strength, u"strength", json_read::optionalText),
        jsonField(&Fields::dosageForm, u"dosage_form", json_read::optionalText),
        jsonField(&Fields::manufacturer, u"manufacturer", json_read::optionalText),
        jsonField(&Fields::instructions, u"instructions", json_read::optionalText),
        jsonField(&Fields::isActive, u"is_active", json_read::flagOr(true)),
        jsonField(&Fields::stockQuantity, u"stock_quantity", json_read::wholeOr(0)),
        jsonField(&Fields::lowStockThreshold, u"low_stock_threshold", json_read::optionalWhole),
        jsonField(&Fields::unit, u"unit", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);

    /// The name, then " (strength)" when there is a strength.
    [[nodiscard]] QString displayName() const;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Medicine, Q_RELOCATABLE_TYPE);
