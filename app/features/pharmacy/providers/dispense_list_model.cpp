/*
 * Answers each role from the dispensing at the row, formatting on each call. The time is offered
 * twice, as a date-time value to work with and as finished text to show. A row without a record
 * gives an invalid variant.
 */
#include "features/pharmacy/providers/dispense_list_model.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString DispenseListModel::dispensedAtText(const MedicineDispense &dispense)
{
    // With the AP marker the hour counts to twelve, so 14:07 local time reads "2:07 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(dispense->dispensedAt.toLocal().toQDateTime(), u"d MMM yyyy, h:mm AP"_s);
}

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
    // The display role gives the name as well, so a plain view works without knowing the custom
    // roles.
    case Qt::DisplayRole:
    case MedicineNameRole:
        return f.medicineNameSnapshot;
    case QuantityRole:
        return f.quantityDispensed;
    case DispensedAtRole:
        return f.dispensedAt.toQDateTime();
    case PrescriptionItemIdRole:
        return f.prescriptionItemId.value_or(QString());
    case DispensedAtTextRole:
        return dispensedAtText(*dispense);
    default:
        return {};
    }
}

QHash<int, QByteArray> DispenseListModel::roleNames() const
{
    // These names replace Qt's default ones, so delegates cannot use "display" and take
    // "medicineName" instead.
    return { { IdRole, "id" }, { MedicineIdRole, "medicineId" }, { MedicineNameRole, "medicineName" },
        { QuantityRole, "quantity" }, { DispensedAtRole, "dispensedAt" },
        { PrescriptionItemIdRole, "prescriptionItemId" }, { DispensedAtTextRole, "dispensedAtText" } };
}

} // namespace tovira
