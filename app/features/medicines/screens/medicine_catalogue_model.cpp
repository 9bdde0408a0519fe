/*
 * Adds the card's subtitle and low-stock mark to the medicine list. data answers those two roles
 * from the record itself and leaves the others to the base, and roleNames gives QML the names to
 * read them by.
 */
#include "features/medicines/screens/medicine_catalogue_model.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

bool MedicineCatalogueModel::isLowStock(const Medicine &medicine)
{
    // A threshold of 5 marks a stock of 5 as low but not 6; without a threshold the mark stays
    // off.
    return medicine.lowStockThreshold() && medicine.stockQuantity() <= *medicine.lowStockThreshold();
}

QString MedicineCatalogueModel::subtitle(const Medicine &medicine)
{
    QStringList parts;
    if (!medicine.genericName().value_or(QString()).isEmpty())
        parts << *medicine.genericName();
    if (!medicine.dosageForm().value_or(QString()).isEmpty())
        parts << *medicine.dosageForm();
    QString stock = u"Stock: "_s + QString::number(medicine.stockQuantity());
    if (!medicine.unit().value_or(QString()).isEmpty())
        stock += u" "_s + *medicine.unit();
    parts << stock;
    return parts.join(u" • "_s);
}

QVariant MedicineCatalogueModel::data(const QModelIndex &index, int role) const
{
    if (role == SubtitleRole || role == LowStockRole) {
        const Medicine *medicine = recordAt(index);
        // An index without a record gives an invalid QVariant, which keeps the null pointer from
        // being dereferenced below.
        if (!medicine)
            return {};
        return role == SubtitleRole ? QVariant(subtitle(*medicine)) : QVariant(isLowStock(*medicine));
    }
    return MedicineListModel::data(index, role);
}

QHash<int, QByteArray> MedicineCatalogueModel::roleNames() const
{
    // Starts from the base's names, so the inherited roles stay readable in QML.
    QHash<int, QByteArray> names = MedicineListModel::roleNames();
    names.insert(SubtitleRole, "subtitle");
    names.insert(LowStockRole, "lowStock");
    return names;
}

} // namespace tovira
