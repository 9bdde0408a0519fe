#pragma once

#include "core/utils/date_time.h"
#include "models/appointment.h"
#include "platform/providers/record_list_model.h"

#include <QVariantList>

#include <utility>

namespace tovira {

/// The clinic's appointments with their patients' names, earliest first.
class AppointmentListModel : public RecordListModelOf<Appointment>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the appointments screen.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        PatientIdRole,
        PatientNameRole,
        ScheduledAtRole,
        StatusRole,
        ReasonRole,
        NotesRole,
        DoctorNameRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

/// The 14-day trend as QML reads it: a list of {day, count}, oldest day first.
[[nodiscard]] QVariantList appointmentsTrendValue(const QList<std::pair<DateTime, qint64>> &days);

} // namespace tovira
