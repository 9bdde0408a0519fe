/*
 * Translates between a doctor list and the rows of its drop-down. Row 0 is the fixed "Not
 * specified" entry, so the doctor at position i sits in row i + 1; all three functions depend on
 * that shift and on getting the same list.
 */
#include "features/visits/screens/doctor_choice.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::DoctorChoice {

QStringList labels(const QList<Doctor> &doctors)
{
    QStringList names { u"Not specified"_s };
    for (const Doctor &doctor : doctors)
        names.append(doctor->fullName);
    return names;
}

int shownIndex(const QList<Doctor> &doctors, const std::optional<QString> &doctorId)
{
    if (!doctorId)
        return 0;
    for (qsizetype i = 0; i < doctors.size(); ++i) {
        if (doctors.at(i)->id == *doctorId)
            return int(i) + 1;
    }
    return 0;
}

std::optional<QString> idAt(const QList<Doctor> &doctors, int index)
{
    // With three doctors, rows 1 to 3 give an id; -1, 0 and 4 give none.
    if (index < 1 || index > doctors.size())
        return std::nullopt;
    return doctors.at(index - 1)->id;
}

} // namespace tovira::DoctorChoice
