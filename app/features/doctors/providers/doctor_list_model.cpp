#include "features/doctors/providers/doctor_list_model.h"

#include "features/patients/providers/patient_list_models.h"

namespace tovira {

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
    default:
        return {};
    }
}

QHash<int, QByteArray> DoctorListModel::roleNames() const
{
    return { { IdRole, "id" }, { FullNameRole, "fullName" }, { SpecializationRole, "specialization" },
        { QualificationRole, "qualification" }, { PhoneRole, "phone" }, { EmailRole, "email" },
        { IsActiveRole, "isActive" } };
}

} // namespace tovira
