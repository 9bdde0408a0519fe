#pragma once

#include "models/patient.h"
#include "models/visit.h"
#include "platform/providers/record_list_model.h"
#include "services/local_db/query_records.h"

namespace tovira {

/// Patients as a search or recent list shows them.
class PatientListModel : public RecordListModelOf<Patient>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient screens.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        PatientNumberRole,
        FullNameRole,
        MobileRole,
        CnicRole,
        GenderRole,
        AgeRole,
        CreatedAtRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

/// A patient's visits, newest first.
class VisitListModel : public RecordListModelOf<Visit>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient screens.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        VisitDateRole,
        ChiefComplaintRole,
        DiagnosisRole,
        VisitTypeRole,
        FollowUpDateRole,
        DoctorIdRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

/// Follow-ups with their patients' names, earliest first.
class FollowUpListModel : public RecordListModelOf<FollowUpWithPatient>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the notifications screen.")

public:
    enum Roles {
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

/// An optional text as a QML value: the empty text when none.
[[nodiscard]] inline QVariant textOrEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}
/// An optional date-time as a QML value: undefined when none.
[[nodiscard]] inline QVariant dateTimeOrNull(const std::optional<DateTime> &value)
{
    return value ? QVariant(value->toQDateTime()) : QVariant();
}

} // namespace tovira
