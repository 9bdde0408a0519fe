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

bool closed(const QString &status)
{
    return status == u"cancelled"_s || status == u"completed"_s;
}

} // namespace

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
    case SubtitleRole: {
        QString subtitle = appointmentCardTime(f.scheduledAt);
        if (f.doctorName && !f.doctorName->isEmpty())
            subtitle += u" • "_s + *f.doctorName;
        if (f.reason && !f.reason->isEmpty())
            subtitle += u" • "_s + *f.reason;
        return subtitle;
    }
    case CheckInRole:
        return _checkInAllowed && !closed(f.status) && f.status != u"checked_in"_s;
    case EditableRole:
        return !closed(f.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> AppointmentListModel::roleNames() const
{
    return { { IdRole, "id" }, { PatientIdRole, "patientId" }, { PatientNameRole, "patientName" },
        { ScheduledAtRole, "scheduledAt" }, { StatusRole, "status" }, { ReasonRole, "reason" },
        { NotesRole, "notes" }, { DoctorNameRole, "doctorName" }, { SubtitleRole, "subtitle" },
        { CheckInRole, "checkIn" }, { EditableRole, "editable" } };
}

void AppointmentListModel::setCheckInAllowed(bool allowed)
{
    if (allowed == _checkInAllowed)
        return;
    _checkInAllowed = allowed;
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
