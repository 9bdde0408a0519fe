#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_MEDICINE_JSON(X)                                                                              \
    X(id, "id", text)                                                                                        \
    X(medicineName, "medicine_name", text)                                                                   \
    X(genericName, "generic_name", optionalText)                                                             \
    X(strength, "strength", optionalText)                                                                    \
    X(dosageForm, "dosage_form", optionalText)                                                               \
    X(manufacturer, "manufacturer", optionalText)                                                            \
    X(instructions, "instructions", optionalText)                                                            \
    X(isActive, "is_active", flagOr(true))                                                                   \
    X(stockQuantity, "stock_quantity", wholeOr(0))                                                           \
    X(lowStockThreshold, "low_stock_threshold", optionalWhole)                                               \
    X(unit, "unit", optionalText)                                                                            \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

namespace tovira {

/// One catalogue medicine with its stock.
class Medicine
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        bool operator==(const Fields &) const = default;
    };

    Medicine() = default;
    explicit Medicine(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Medicine fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &medicineName() const { return _f->medicineName; }
    [[nodiscard]] const std::optional<QString> &genericName() const { return _f->genericName; }
    [[nodiscard]] const std::optional<QString> &strength() const { return _f->strength; }
    [[nodiscard]] const std::optional<QString> &dosageForm() const { return _f->dosageForm; }
    [[nodiscard]] const std::optional<QString> &manufacturer() const { return _f->manufacturer; }
    [[nodiscard]] const std::optional<QString> &instructions() const { return _f->instructions; }
    [[nodiscard]] bool isActive() const { return _f->isActive; }
    [[nodiscard]] qint64 stockQuantity() const { return _f->stockQuantity; }
    [[nodiscard]] const std::optional<qint64> &lowStockThreshold() const { return _f->lowStockThreshold; }
    [[nodiscard]] const std::optional<QString> &unit() const { return _f->unit; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }
    /// The name, then " (strength)" when there is a strength.
    [[nodiscard]] QString displayName() const;

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Medicine, Q_RELOCATABLE_TYPE);
