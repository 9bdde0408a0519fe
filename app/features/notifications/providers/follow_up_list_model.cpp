/*
 * Answers each role of a row from the follow-up's visit or its patient's name, and names the roles
 * for QML.
 */
#include "features/notifications/providers/follow_up_list_model.h"

namespace tovira {

QVariant FollowUpListModel::data(const QModelIndex &index, int role) const
{
    const FollowUpWithPatient *entry = recordAt(index);
    // An index with no record behind it gives an empty value instead of a null dereference.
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
        return qmlValue(entry->visit.followUpDate);
    case DiagnosisRole:
        return qmlValue(entry->visit.diagnosis);
    default:
        return {};
    }
}

QHash<int, QByteArray> FollowUpListModel::roleNames() const
{
    // The display role has no name here; QML reads the same text as patientName.
    return { { VisitIdRole, "visitId" }, { PatientIdRole, "patientId" }, { PatientNameRole, "patientName" },
        { FollowUpDateRole, "followUpDate" }, { DiagnosisRole, "diagnosis" } };
}

} // namespace tovira
