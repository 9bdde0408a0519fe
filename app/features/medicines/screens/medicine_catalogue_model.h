#pragma once

#include "features/medicines/providers/medicine_list_model.h"

namespace tovira {

/// The catalogue page's rows: the medicine list with the card's subtitle and low-stock mark.
class MedicineCatalogueModel : public MedicineListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the medicines page.")

public:
    enum CardRoles { SubtitleRole = UnitRole + 1, LowStockRole };

    using MedicineListModel::MedicineListModel;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Has a threshold and a stock at or below it.
    [[nodiscard]] static bool isLowStock(const Medicine &medicine);
    /// Generic name, dosage form and "Stock: n unit", the present ones joined with " • ".
    [[nodiscard]] static QString subtitle(const Medicine &medicine);
};

} // namespace tovira
