/*
 * Gives QML one role for each dispensing field it needs, plus the time as finished text.
 */
#pragma once

#include "models/medicine_dispense.h"
#include "platform/providers/record_list_model.h"

namespace tovira {

/// Recent dispensings, newest first.
class DispenseListModel : public RecordListModelOf<MedicineDispense>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pharmacy screen.")

public:
    // Numbering starts at Qt::UserRole, below which Qt keeps its own roles. A new role also needs
    // a case in data() and a name in roleNames() before a delegate can read it.
    enum Roles {
        IdRole = Qt::UserRole,
        MedicineIdRole,
        MedicineNameRole,
        QuantityRole,
        DispensedAtRole,
        PrescriptionItemIdRole,
        DispensedAtTextRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// "d MMM yyyy, h:mm AP" in local time.
    [[nodiscard]] static QString dispensedAtText(const MedicineDispense &dispense);
};

} // namespace tovira
