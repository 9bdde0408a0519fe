/*
 * Adds three roles to the staff list: a display name, the role as a number and whether the row is
 * the signed-in user's. Other roles go to the base model.
 */
#include "features/settings/screens/staff_row_model.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

void StaffRowModel::setSignedInUserId(const QString &userId)
{
    if (_signedInUserId == userId)
        return;
    _signedInUserId = userId;
    // Changing the id can unmark one row and mark another, so all rows are announced, but only for
    // the two roles that depend on it.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { DisplayNameRole, IsSelfRole });
}

QVariant StaffRowModel::data(const QModelIndex &index, int role) const
{
    const UserProfile *member = recordAt(index);
    if (!member)
        return {};
    // An empty id matches nobody, not even a member whose id is empty.
    const bool self = !_signedInUserId.isEmpty() && member->fields().id == _signedInUserId;
    switch (role) {
    case DisplayNameRole:
        return self ? member->fields().fullName + u" (You)"_s : member->fields().fullName;
    case RoleIndexRole:
        return int(member->fields().role);
    case IsSelfRole:
        return self;
    default:
        return StaffListModel::data(index, role);
    }
}

QHash<int, QByteArray> StaffRowModel::roleNames() const
{
    QHash<int, QByteArray> names = StaffListModel::roleNames();
    names.insert(DisplayNameRole, "displayName");
    names.insert(RoleIndexRole, "roleIndex");
    names.insert(IsSelfRole, "isSelf");
    return names;
}

} // namespace tovira
