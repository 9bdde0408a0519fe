/*
 * Answers the display name and subtitle roles from the doctor record itself and leaves the other
 * roles to DoctorListModel.
 */
#include "features/doctors/screens/doctor_card_model.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString DoctorCardModel::subtitle(const Doctor &doctor)
{
    QStringList parts;
    for (const std::optional<QString> &part : { doctor.fields().qualification, doctor.fields().phone }) {
        if (!part.value_or(QString()).isEmpty())
            parts << *part;
    }
    return parts.join(u" • "_s);
}

QVariant DoctorCardModel::data(const QModelIndex &index, int role) const
{
    if (role == DisplayNameRole || role == SubtitleRole) {
        const Doctor *doctor = recordAt(index);
        // An index without a record gives an invalid QVariant instead of dereferencing null.
        if (!doctor)
            return {};
        return role == DisplayNameRole ? doctor->displayName() : subtitle(*doctor);
    }
    return DoctorListModel::data(index, role);
}

QHash<int, QByteArray> DoctorCardModel::roleNames() const
{
    // Starting from the base names keeps the inherited roles reachable from QML; inserting an
    // existing key replaces its name and adds no duplicate.
    QHash<int, QByteArray> names = DoctorListModel::roleNames();
    names.insert(DisplayNameRole, "displayName");
    names.insert(SubtitleRole, "subtitle");
    return names;
}

} // namespace tovira
