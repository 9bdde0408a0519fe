/*
 * Declares the list model of follow-ups joined with patient names; its rows are keyed by visit, so
 * two follow-ups of one patient stay distinct.
 */
#pragma once

#include "platform/providers/record_list_model.h"
#include "services/local_db/query_records.h"

namespace tovira {

/// Follow-ups with their patients' names, earliest first.
class FollowUpListModel : public RecordListModelOf<FollowUpWithPatient>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the notifications screen.")

public:
    enum Roles {
        // Starting at Qt::UserRole keeps these clear of Qt's own roles; the rest count up from it.
        VisitIdRole = Qt::UserRole,
        PatientIdRole,
        PatientNameRole,
        FollowUpDateRole,
        DiagnosisRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

/// A follow-up's row is its visit's.
[[nodiscard]] inline QString listKeyOf(const FollowUpWithPatient &entry)
{
    return entry.visit.id;
}

} // namespace tovira
