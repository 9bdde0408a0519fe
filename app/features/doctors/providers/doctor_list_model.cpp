#include "features/doctors/providers/doctor_list_model.h"

#include "features/patients/providers/patient_list_models.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString DoctorListModel::subtitle(const Doctor &doctor)
{
    QStringList parts;
    for (const std::optional<QString> &part : { doctor.fields().qualification, doctor.fields().phone }) {
        if (!part.value_or(QString()).isEmpty())
            parts << *part;
    }
    return parts.join(u" • "_s);
}

QVariant DoctorListModel::data(const QModelIndex &index, int role) const
{
    const Doctor *doctor = recordAt(index);
    if (!doctor)
        return {};
    const Doctor::Fields &f = doctor->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case FullNameRole:
        return f.fullName;
    case SpecializationRole:
        return textOrEmpty(f.specialization);
    case QualificationRole:
        return textOrEmpty(f.qualification);
    case PhoneRole:
        return textOrEmpty(f.phone);
    case EmailRole:
        return textOrEmpty(f.email);
    case IsActiveRole:
        return f.isActive;
    case DisplayNameRole:
        return doctor->displayName();
    case SubtitleRole:
        return subtitle(*doctor);
    default:
        return {};
    }
}

QHash<int, QByteArray> DoctorListModel::roleNames() const
{
    return { { IdRole, "id" }, { FullNameRole, "fullName" }, { SpecializationRole, "specialization" },
        { QualificationRole, "qualification" }, { PhoneRole, "phone" }, { EmailRole, "email" },
        { IsActiveRole, "isActive" }, { DisplayNameRole, "displayName" }, { SubtitleRole, "subtitle" } };
}

} // namespace tovira
