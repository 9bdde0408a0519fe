#include "features/patients/providers/patient_list_models.h"

namespace tovira {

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
    default:
        return {};
    }
}

QHash<int, QByteArray> PatientListModel::roleNames() const
{
    return { { IdRole, "id" }, { PatientNumberRole, "patientNumber" }, { FullNameRole, "fullName" },
        { MobileRole, "mobile" }, { CnicRole, "cnic" }, { GenderRole, "gender" }, { AgeRole, "age" },
        { CreatedAtRole, "createdAt" } };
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
    default:
        return {};
    }
}

QHash<int, QByteArray> VisitListModel::roleNames() const
{
    return { { IdRole, "id" }, { VisitDateRole, "visitDate" }, { ChiefComplaintRole, "chiefComplaint" },
        { DiagnosisRole, "diagnosis" }, { VisitTypeRole, "visitType" }, { FollowUpDateRole, "followUpDate" },
        { DoctorIdRole, "doctorId" } };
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
