#pragma once

#include "models/doctor.h"
#include "platform/providers/record_list_model.h"

namespace tovira {

/// The clinic's doctors (all, or the active ones for the pickers), by name.
class DoctorListModel : public RecordListModelOf<Doctor>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screens that list or pick doctors.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        FullNameRole,
        SpecializationRole,
        QualificationRole,
        PhoneRole,
        EmailRole,
        IsActiveRole,
        DisplayNameRole,
        SubtitleRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] const ListRoles<Doctor> &roles() const override;

    /// The non-empty ones of qualification and phone, joined with " • ".
    [[nodiscard]] static QString subtitle(const Doctor &doctor);
};

} // namespace tovira
