#include "features/settings/providers/staff_list_model.h"

#include "features/patients/providers/patient_list_models.h"

namespace tovira {

QVariant StaffListModel::data(const QModelIndex &index, int role) const
{
    const UserProfile *profile = recordAt(index);
    if (!profile)
        return {};
    const UserProfile::Fields &f = profile->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case FullNameRole:
        return f.fullName;
    case EmailRole:
        return f.email;
    case PhoneRole:
        return textOrEmpty(f.phone);
    case RoleRole:
        // The role's stored name ("admin", "doctor", "receptionist").
        return UserRoleX::name(f.role);
    case IsActiveRole:
        return f.isActive;
    default:
        return {};
    }
}

QHash<int, QByteArray> StaffListModel::roleNames() const
{
    return { { IdRole, "id" }, { FullNameRole, "fullName" }, { EmailRole, "email" }, { PhoneRole, "phone" },
        { RoleRole, "role" }, { IsActiveRole, "isActive" } };
}

} // namespace tovira
