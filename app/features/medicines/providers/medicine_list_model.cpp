#include "features/medicines/providers/medicine_list_model.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

bool MedicineListModel::isLowStock(const Medicine &medicine)
{
    return medicine.lowStockThreshold() && medicine.stockQuantity() <= *medicine.lowStockThreshold();
}

namespace {

QString stockText(const Medicine &medicine)
{
    QString stock = u"Stock: "_s + QString::number(medicine.stockQuantity());
    if (!medicine.unit().value_or(QString()).isEmpty())
        stock += u" "_s + *medicine.unit();
    return stock;
}

} // namespace

QString MedicineListModel::subtitle(const Medicine &medicine)
{
    QStringList parts;
    if (!medicine.genericName().value_or(QString()).isEmpty())
        parts << *medicine.genericName();
    if (!medicine.dosageForm().value_or(QString()).isEmpty())
        parts << *medicine.dosageForm();
    parts << stockText(medicine);
    return parts.join(u" • "_s);
}

QString MedicineListModel::stockLine(const Medicine &medicine)
{
    return isLowStock(medicine) ? stockText(medicine) + u" • Low stock"_s : stockText(medicine);
}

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
    case SubtitleRole:
        return subtitle(*medicine);
    case LowStockRole:
        return isLowStock(*medicine);
    case StockLineRole:
        return stockLine(*medicine);
    default:
        return {};
    }
}

QHash<int, QByteArray> MedicineListModel::roleNames() const
{
    return { { IdRole, "id" }, { MedicineNameRole, "medicineName" }, { DisplayNameRole, "displayName" },
        { GenericNameRole, "genericName" }, { StrengthRole, "strength" }, { DosageFormRole, "dosageForm" },
        { IsActiveRole, "isActive" }, { StockQuantityRole, "stockQuantity" },
        { LowStockThresholdRole, "lowStockThreshold" }, { UnitRole, "unit" }, { SubtitleRole, "subtitle" },
        { LowStockRole, "lowStock" }, { StockLineRole, "stockLine" } };
}

} // namespace tovira
