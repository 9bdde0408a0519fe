/*
 * Turns medicine records into list roles, including the derived texts and the low-stock mark that
 * the rows show. The role table points at record fields and at the static functions here, so a
 * role's value comes straight from the record.
 */
#include "features/medicines/providers/medicine_list_model.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// The limit itself counts as low: with a threshold of 10, a stock of 10 is low and 11 is not.
// Without a threshold no stock is low, not even 0.
bool MedicineListModel::isLowStock(const Medicine &medicine)
{
    return medicine->lowStockThreshold && medicine->stockQuantity <= *medicine->lowStockThreshold;
}

namespace {

QString stockText(const Medicine &medicine)
{
    QString stock = u"Stock: "_s + QString::number(medicine->stockQuantity);
    // A missing unit and an empty one are treated alike, so no trailing space is left.
    if (!medicine->unit.value_or(QString()).isEmpty())
        stock += u" "_s + *medicine->unit;
    return stock;
}

} // namespace

// The stock part is added unconditionally, so the result is never empty: no generic name, form
// "Tablet", stock 40 and no unit give "Tablet • Stock: 40".
QString MedicineListModel::subtitle(const Medicine &medicine)
{
    QStringList parts;
    if (!medicine->genericName.value_or(QString()).isEmpty())
        parts << *medicine->genericName;
    if (!medicine->dosageForm.value_or(QString()).isEmpty())
        parts << *medicine->dosageForm;
    parts << stockText(medicine);
    return parts.join(u" • "_s);
}

QString MedicineListModel::stockLine(const Medicine &medicine)
{
    return isLowStock(medicine) ? stockText(medicine) + u" • Low stock"_s : stockText(medicine);
}

const ListRoles<Medicine> &MedicineListModel::roles() const
{
    // Built on the first call and then shared by all instances, which lets the method return a
    // reference.
    static const ListRoles<Medicine> table { DisplayNameRole,
        {
            { IdRole, "id", &Medicine::Fields::id },
            { MedicineNameRole, "medicineName", &Medicine::Fields::medicineName },
            { DisplayNameRole, "displayName", &Medicine::displayName },
            { GenericNameRole, "genericName", &Medicine::Fields::genericName },
            { StrengthRole, "strength", &Medicine::Fields::strength },
            { DosageFormRole, "dosageForm", &Medicine::Fields::dosageForm },
            { IsActiveRole, "isActive", &Medicine::Fields::isActive },
            { StockQuantityRole, "stockQuantity", &Medicine::Fields::stockQuantity },
            { LowStockThresholdRole, "lowStockThreshold", &Medicine::Fields::lowStockThreshold },
            { UnitRole, "unit", &Medicine::Fields::unit },
            { SubtitleRole, "subtitle", &MedicineListModel::subtitle },
            { LowStockRole, "lowStock", &MedicineListModel::isLowStock },
            { StockLineRole, "stockLine", &MedicineListModel::stockLine },
        } };
    return table;
}

} // namespace tovira
