#include "features/appointments/providers/appointment_list_model.h"

#include "features/patients/providers/patient_list_models.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QVariant AppointmentListModel::data(const QModelIndex &index, int role) const
{
    const Appointment *appointment = recordAt(index);
    if (!appointment)
        return {};
    const Appointment::Fields &f = appointment->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case PatientIdRole:
        return f.patientId;
    case Qt::DisplayRole:
    case PatientNameRole:
        return f.patientName;
    case ScheduledAtRole:
        return f.scheduledAt.toQDateTime();
    case StatusRole:
        return f.status;
    case ReasonRole:
        return textOrEmpty(f.reason);
    case NotesRole:
        return textOrEmpty(f.notes);
    case DoctorNameRole:
        return textOrEmpty(f.doctorName);
    default:
        return {};
    }
}

QHash<int, QByteArray> AppointmentListModel::roleNames() const
{
    return { { IdRole, "id" }, { PatientIdRole, "patientId" }, { PatientNameRole, "patientName" },
        { ScheduledAtRole, "scheduledAt" }, { StatusRole, "status" }, { ReasonRole, "reason" },
        { NotesRole, "notes" }, { DoctorNameRole, "doctorName" } };
}

QVariantList appointmentsTrendValue(const QList<std::pair<DateTime, qint64>> &days)
{
    QVariantList out;
    out.reserve(days.size());
    for (const auto &[day, count] : days)
        out.append(QVariantMap { { u"day"_s, day.toQDateTime() }, { u"count"_s, count } });
    return out;
}

} // namespace tovira
