#include "features/pharmacy/providers/dispense_list_model.h"

namespace tovira {

QVariant DispenseListModel::data(const QModelIndex &index, int role) const
{
    const MedicineDispense *dispense = recordAt(index);
    if (!dispense)
        return {};
    const MedicineDispense::Fields &f = dispense->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case MedicineIdRole:
        return f.medicineId;
    case Qt::DisplayRole:
    case MedicineNameRole:
        return f.medicineNameSnapshot;
    case QuantityRole:
        return f.quantityDispensed;
    case DispensedAtRole:
        return f.dispensedAt.toQDateTime();
    case PrescriptionItemIdRole:
        return f.prescriptionItemId.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> DispenseListModel::roleNames() const
{
    return { { IdRole, "id" }, { MedicineIdRole, "medicineId" }, { MedicineNameRole, "medicineName" },
        { QuantityRole, "quantity" }, { DispensedAtRole, "dispensedAt" },
        { PrescriptionItemIdRole, "prescriptionItemId" } };
}

} // namespace tovira
