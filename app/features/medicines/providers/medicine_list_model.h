#pragma once

#include "models/medicine.h"
#include "platform/providers/paged_record_list_model.h"

namespace tovira {

/// Catalogue medicines with their stock: a whole list, or one read a page at a time.
class MedicineListModel : public PagedRecordListModelOf<Medicine>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the medicine screens.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        MedicineNameRole,
        DisplayNameRole,
        GenericNameRole,
        StrengthRole,
        DosageFormRole,
        IsActiveRole,
        StockQuantityRole,
        LowStockThresholdRole,
        UnitRole,
        SubtitleRole,
        LowStockRole,
        StockLineRole
    };
    Q_ENUM(Roles)

    using PagedRecordListModelOf::PagedRecordListModelOf;
    [[nodiscard]] const ListRoles<Medicine> &roles() const override;

    /// Has a threshold and a stock at or below it.
    [[nodiscard]] static bool isLowStock(const Medicine &medicine);
    /// Generic name, dosage form and "Stock: n unit", the present ones joined with " • ".
    [[nodiscard]] static QString subtitle(const Medicine &medicine);
    /// "Stock: n unit", then " • Low stock" when it is low (the dispense search's line).
    [[nodiscard]] static QString stockLine(const Medicine &medicine);
};

} // namespace tovira
