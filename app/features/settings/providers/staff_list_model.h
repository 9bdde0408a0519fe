#pragma once

#include "models/user_profile.h"
#include "platform/providers/record_list_model.h"

namespace tovira {

/// The clinic's staff as the backend gives them, Z to A by name.
class StaffListModel : public RecordListModelOf<UserProfile>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clinic and staff settings.")

public:
    enum Roles { IdRole = Qt::UserRole, FullNameRole, EmailRole, PhoneRole, RoleRole, IsActiveRole };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] const ListRoles<UserProfile> &roles() const override;
};

} // namespace tovira
