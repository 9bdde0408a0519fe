#include "features/medicines/providers/medicine_list_model.h"

namespace tovira {

QVariant MedicineListModel::data(const QModelIndex &index, int role) const
{
    const Medicine *medicine = recordAt(index);
    if (!medicine)
        return {};
    const Medicine::Fields &f = medicine->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case MedicineNameRole:
        return f.medicineName;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return medicine->displayName();
    case GenericNameRole:
        return f.genericName.value_or(QString());
    case StrengthRole:
        return f.strength.value_or(QString());
    case DosageFormRole:
        return f.dosageForm.value_or(QString());
    case IsActiveRole:
        return f.isActive;
    case StockQuantityRole:
        return f.stockQuantity;
    case LowStockThresholdRole:
        return f.lowStockThreshold ? QVariant(*f.lowStockThreshold) : QVariant();
    case UnitRole:
        return f.unit.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> MedicineListModel::roleNames() const
{
    return { { IdRole, "id" }, { MedicineNameRole, "medicineName" }, { DisplayNameRole, "displayName" },
        { GenericNameRole, "genericName" }, { StrengthRole, "strength" }, { DosageFormRole, "dosageForm" },
        { IsActiveRole, "isActive" }, { StockQuantityRole, "stockQuantity" },
        { LowStockThresholdRole, "lowStockThreshold" }, { UnitRole, "unit" } };
}

} // namespace tovira
