#pragma once

#include "features/settings/providers/staff_list_model.h"

#include <QString>

namespace tovira {

/// The staff card's rows: the clinic's staff with the signed-in user's row marked " (You)" and
/// each role as its place in the drop-down (Admin, Doctor, Receptionist).
class StaffRowModel : public StaffListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings page.")

public:
    enum ExtraRoles { DisplayNameRole = IsActiveRole + 1, RoleIndexRole, IsSelfRole };
    Q_ENUM(ExtraRoles)

    using StaffListModel::StaffListModel;

    void setSignedInUserId(const QString &userId);

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QString _signedInUserId;
};

} // namespace tovira
