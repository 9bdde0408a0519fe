/*
 * Supplies the appointments list with the values its cards read. A static role table computes its
 * roles from the record alone, while data() answers the check-in role itself because that one also
 * needs the model's _checkInAllowed flag. Both paths share closed(), so the edit and check-in
 * buttons agree on which appointments are finished.
 */
#include "features/appointments/providers/appointment_list_model.h"

#include <QLocale>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QString shortTime(const DateTime &at)
{
    return QLocale().toString(at.toLocal().time(), QLocale::ShortFormat);
}

// The match is exact, so a status this program does not know counts as open and keeps its buttons.
bool closed(const QString &status)
{
    return status == u"cancelled"_s || status == u"completed"_s;
}

} // namespace

// 5 March 2025 becomes "05/03/2025 " and then the time in the default locale's short format.
QString appointmentCardTime(const DateTime &at)
{
    const QDate day = at.localDate();
    return u"%1/%2/%3 "_s.arg(day.day(), 2, 10, QChar(u'0'))
               .arg(day.month(), 2, 10, QChar(u'0'))
               .arg(day.year())
        + shortTime(at);
}

QString appointmentFieldTime(const DateTime &at)
{
    const QDate day = at.localDate();
    return u"%1/%2/%3 "_s.arg(day.day()).arg(day.month()).arg(day.year()) + shortTime(at);
}

QString AppointmentListModel::subtitle(const Appointment &appointment)
{
    const Appointment::Fields &f = appointment.fields();
    QString subtitle = appointmentCardTime(f.scheduledAt);
    if (f.doctorName && !f.doctorName->isEmpty())
        subtitle += u" • "_s + *f.doctorName;
    if (f.reason && !f.reason->isEmpty())
        subtitle += u" • "_s + *f.reason;
    return subtitle;
}

bool AppointmentListModel::editable(const Appointment &appointment)
{
    return !closed(appointment.fields().status);
}

const ListRoles<Appointment> &AppointmentListModel::roles() const
{
    // Built on the first call and shared by all instances, so an entry may depend on the record
    // but not on a model's own state.
    static const ListRoles<Appointment> table { PatientNameRole,
        {
            { IdRole, "id", &Appointment::Fields::id },
            { PatientIdRole, "patientId", &Appointment::Fields::patientId },
            { PatientNameRole, "patientName", &Appointment::Fields::patientName },
            { ScheduledAtRole, "scheduledAt", &Appointment::Fields::scheduledAt },
            { StatusRole, "status", &Appointment::Fields::status },
            { ReasonRole, "reason", &Appointment::Fields::reason },
            { NotesRole, "notes", &Appointment::Fields::notes },
            { DoctorNameRole, "doctorName", &Appointment::Fields::doctorName },
            { SubtitleRole, "subtitle", &AppointmentListModel::subtitle },
            { EditableRole, "editable", &AppointmentListModel::editable },
        } };
    return table;
}

QVariant AppointmentListModel::data(const QModelIndex &index, int role) const
{
    // The check-in button also depends on the viewer, which no role of the table can read.
    if (role != CheckInRole)
        return RecordListModelOf::data(index, role);
    const Appointment *appointment = recordAt(index);
    if (!appointment)
        return {};
    const QString &status = appointment->fields().status;
    // For an allowed viewer "scheduled" and "confirmed" give true, "checked_in" and "completed"
    // give false.
    return _checkInAllowed && !closed(status) && status != u"checked_in"_s;
}

QHash<int, QByteArray> AppointmentListModel::roleNames() const
{
    // The check-in role is absent from the table, so its name has to be added here for QML to
    // reach it.
    QHash<int, QByteArray> names = RecordListModelOf::roleNames();
    names.insert(CheckInRole, "checkIn");
    return names;
}

void AppointmentListModel::setCheckInAllowed(bool allowed)
{
    if (allowed == _checkInAllowed)
        return;
    _checkInAllowed = allowed;
    // With no rows the last index would be row -1, so nothing is emitted then.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), { CheckInRole });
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
