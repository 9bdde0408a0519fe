#include "features/patients/providers/patient_list_models.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QString localDateText(const DateTime &value, const QString &pattern)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), pattern);
}

} // namespace

QString PatientListModel::initialOf(const QString &fullName)
{
    return fullName.isEmpty() ? u"?"_s : fullName.left(1).toUpper();
}

QString PatientListModel::subtitle(const Patient &patient)
{
    QString subtitle = patient.patientNumber() + u" • "_s + patient.mobile();
    if (patient.age())
        subtitle += u" • "_s + QString::number(*patient.age()) + u" yrs"_s;
    if (!patient.gender().value_or(QString()).isEmpty())
        subtitle += u" • "_s + *patient.gender();
    return subtitle;
}

QVariant PatientListModel::data(const QModelIndex &index, int role) const
{
    const Patient *patient = recordAt(index);
    if (!patient)
        return {};
    switch (role) {
    case IdRole:
        return patient->id();
    case PatientNumberRole:
        return patient->patientNumber();
    case Qt::DisplayRole:
    case FullNameRole:
        return patient->fullName();
    case MobileRole:
        return patient->mobile();
    case CnicRole:
        return textOrEmpty(patient->cnic());
    case GenderRole:
        return textOrEmpty(patient->gender());
    case AgeRole:
        return patient->age() ? QVariant(*patient->age()) : QVariant();
    case CreatedAtRole:
        return patient->createdAt().toQDateTime();
    case InitialRole:
        return initialOf(patient->fullName());
    case SubtitleRole:
        return subtitle(*patient);
    default:
        return {};
    }
}

QHash<int, QByteArray> PatientListModel::roleNames() const
{
    return { { IdRole, "id" }, { PatientNumberRole, "patientNumber" }, { FullNameRole, "fullName" },
        { MobileRole, "mobile" }, { CnicRole, "cnic" }, { GenderRole, "gender" }, { AgeRole, "age" },
        { CreatedAtRole, "createdAt" }, { InitialRole, "initial" }, { SubtitleRole, "subtitle" } };
}

QString VisitListModel::dateText(const DateTime &value)
{
    return localDateText(value, u"dd-MMM-yyyy"_s);
}

QString VisitListModel::followUpText(const Visit &visit)
{
    const std::optional<DateTime> &due = visit.followUpDate();
    return due ? u"Follow-up: "_s + localDateText(*due, u"d/M/yyyy"_s) : QString();
}

QStringList VisitListModel::vitals(const Visit &visit)
{
    QStringList texts;
    const auto add = [&texts](const QString &label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            texts.append(label + *value);
    };
    add(u"BP: "_s, visit.bloodPressure());
    add(u"Pulse: "_s, visit.pulse());
    add(u"Temp: "_s, visit.temperature());
    return texts;
}

QVariant VisitListModel::data(const QModelIndex &index, int role) const
{
    const Visit *visit = recordAt(index);
    if (!visit)
        return {};
    switch (role) {
    case IdRole:
        return visit->id();
    case Qt::DisplayRole:
    case VisitDateRole:
        return visit->visitDate().toQDateTime();
    case ChiefComplaintRole:
        return textOrEmpty(visit->chiefComplaint());
    case DiagnosisRole:
        return textOrEmpty(visit->diagnosis());
    case VisitTypeRole:
        return textOrEmpty(visit->visitType());
    case FollowUpDateRole:
        return dateTimeOrNull(visit->followUpDate());
    case DoctorIdRole:
        return textOrEmpty(visit->doctorId());
    case DateTextRole:
        return dateText(visit->visitDate());
    case FollowUpTextRole:
        return followUpText(*visit);
    case VitalsRole:
        return vitals(*visit);
    case VisitIdRole:
        return visit->id();
    default:
        return {};
    }
}

QHash<int, QByteArray> VisitListModel::roleNames() const
{
    return { { IdRole, "id" }, { VisitDateRole, "visitDate" }, { ChiefComplaintRole, "chiefComplaint" },
        { DiagnosisRole, "diagnosis" }, { VisitTypeRole, "visitType" }, { FollowUpDateRole, "followUpDate" },
        { DoctorIdRole, "doctorId" }, { DateTextRole, "dateText" }, { FollowUpTextRole, "followUpText" },
        { VitalsRole, "vitals" },
        // "id" cannot name a delegate property in QML.
        { VisitIdRole, "visitId" } };
}

QVariant FollowUpListModel::data(const QModelIndex &index, int role) const
{
    const FollowUpWithPatient *entry = recordAt(index);
    if (!entry)
        return {};
    switch (role) {
    case VisitIdRole:
        return entry->visit.id;
    case PatientIdRole:
        return entry->visit.patientId;
    case Qt::DisplayRole:
    case PatientNameRole:
        return entry->patientName;
    case FollowUpDateRole:
        return dateTimeOrNull(entry->visit.followUpDate);
    case DiagnosisRole:
        return textOrEmpty(entry->visit.diagnosis);
    default:
        return {};
    }
}

QHash<int, QByteArray> FollowUpListModel::roleNames() const
{
    return { { VisitIdRole, "visitId" }, { PatientIdRole, "patientId" }, { PatientNameRole, "patientName" },
        { FollowUpDateRole, "followUpDate" }, { DiagnosisRole, "diagnosis" } };
}

} // namespace tovira
