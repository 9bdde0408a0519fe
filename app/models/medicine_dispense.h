#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h). A dispense is
// written once and never edited: nothing of it can be cleared.
#define TOVIRA_MEDICINE_DISPENSE_JSON(X)                                                                     \
    X(id, "id", text)                                                                                        \
    X(prescriptionItemId, "prescription_item_id", optionalText)                                              \
    X(medicineId, "medicine_id", text)                                                                       \
    X(medicineNameSnapshot, "medicine_name_snapshot", text)                                                  \
    X(quantityDispensed, "quantity_dispensed", whole)                                                        \
    X(dispensedAt, "dispensed_at", strictTime)                                                               \
    X(dispensedBy, "dispensed_by", optionalText)                                                             \
    X(createdAt, "created_at", strictTime)

namespace tovira {

/// One dispensing of a quantity of a medicine, optionally against a prescription line.
class MedicineDispense
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        std::optional<QString> prescriptionItemId {};
        QString medicineId {};
        QString medicineNameSnapshot {};
        qint64 quantityDispensed = 0;
        DateTime dispensedAt {};
        std::optional<QString> dispensedBy {};
        DateTime createdAt {};

        bool operator==(const Fields &) const = default;
    };

    MedicineDispense() = default;
    explicit MedicineDispense(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static MedicineDispense fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const std::optional<QString> &prescriptionItemId() const { return _f->prescriptionItemId; }
    [[nodiscard]] const QString &medicineId() const { return _f->medicineId; }
    [[nodiscard]] const QString &medicineNameSnapshot() const { return _f->medicineNameSnapshot; }
    [[nodiscard]] qint64 quantityDispensed() const { return _f->quantityDispensed; }
    [[nodiscard]] const DateTime &dispensedAt() const { return _f->dispensedAt; }
    [[nodiscard]] const std::optional<QString> &dispensedBy() const { return _f->dispensedBy; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::MedicineDispense, Q_RELOCATABLE_TYPE);
