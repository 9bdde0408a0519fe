#pragma once

#include "models/medicine.h"
#include "platform/providers/record_list_model.h"

namespace tovira {

/// Catalogue medicines with their stock.
class MedicineListModel : public RecordListModelOf<Medicine>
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
        UnitRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

} // namespace tovira
