#pragma once

#include "models/patient.h"
#include "models/visit.h"
#include "platform/providers/paged_record_list_model.h"
#include "platform/providers/record_list_model.h"

#include <QStringList>

namespace tovira {

/// Patients as a search or recent list shows them.
class PatientListModel : public PagedRecordListModelOf<Patient>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient search and the invoice form's patient picker.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        PatientNumberRole,
        FullNameRole,
        MobileRole,
        CnicRole,
        GenderRole,
        AgeRole,
        CreatedAtRole,
        InitialRole,
        SubtitleRole
    };
    Q_ENUM(Roles)

    using PagedRecordListModelOf::PagedRecordListModelOf;
    [[nodiscard]] const ListRoles<Patient> &roles() const override;

    /// The circle's letter: the name's first character in upper case, "?" for no name.
    [[nodiscard]] static QString initialOf(const QString &fullName);
    /// Number • mobile, then " • <age> yrs" and " • <gender>" when present.
    [[nodiscard]] static QString subtitle(const Patient &patient);
};

/// A patient's visits, newest first.
class VisitListModel : public RecordListModelOf<Visit>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient profile.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        VisitDateRole,
        ChiefComplaintRole,
        DiagnosisRole,
        VisitTypeRole,
        FollowUpDateRole,
        DoctorIdRole,
        DateTextRole,
        FollowUpTextRole,
        VitalsRole,
        VisitIdRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] const ListRoles<Visit> &roles() const override;

    /// Day with two digits, the English month abbreviation and the year: "05-Mar-2025".
    [[nodiscard]] static QString dateText(const DateTime &value);
    /// "Follow-up: 5/3/2025"; empty without a follow-up date.
    [[nodiscard]] static QString followUpText(const Visit &visit);
    /// "BP: ", "Pulse: " and "Temp: " with their values, for the non-empty ones, in that order.
    [[nodiscard]] static QStringList vitals(const Visit &visit);
};

} // namespace tovira
