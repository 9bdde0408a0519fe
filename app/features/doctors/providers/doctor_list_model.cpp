/*
 * Maps each role of the doctor list to a record field or to a function computing its text, so a
 * new role needs both an enum entry and a row in the table.
 */
#include "features/doctors/providers/doctor_list_model.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString DoctorListModel::subtitle(const Doctor &doctor)
{
    QStringList parts;
    for (const std::optional<QString> &part : { doctor.fields().qualification, doctor.fields().phone }) {
        // Absent and empty parts are both skipped, so a doctor with only a phone gets no stray
        // separator. Passing this test also proves the optional holds a value to dereference.
        if (!part.value_or(QString()).isEmpty())
            parts << *part;
    }
    return parts.join(u" • "_s);
}

const ListRoles<Doctor> &DoctorListModel::roles() const
{
    // Static because a reference is returned; it is built once, on the first call.
    static const ListRoles<Doctor> table { FullNameRole,
        {
            { IdRole, "id", &Doctor::Fields::id },
            { FullNameRole, "fullName", &Doctor::Fields::fullName },
            { SpecializationRole, "specialization", &Doctor::Fields::specialization },
            { QualificationRole, "qualification", &Doctor::Fields::qualification },
            { PhoneRole, "phone", &Doctor::Fields::phone },
            { EmailRole, "email", &Doctor::Fields::email },
            { IsActiveRole, "isActive", &Doctor::Fields::isActive },
            { DisplayNameRole, "displayName", &Doctor::displayName },
            { SubtitleRole, "subtitle", &DoctorListModel::subtitle },
        } };
    return table;
}

} // namespace tovira
