#pragma once

#include "core/utils/date_time.h"
#include "models/appointment.h"
#include "platform/providers/paged_record_list_model.h"

#include <QVariantList>

#include <utility>

namespace tovira {

/// The card's date: day/month/year padded to two digits, then the localised short time.
[[nodiscard]] QString appointmentCardTime(const DateTime &at);
/// The dialog's date: day/month/year without padding, then the localised short time.
[[nodiscard]] QString appointmentFieldTime(const DateTime &at);

/// The clinic's appointments with their patients' names, earliest first, and what a card
/// shows of each: its subtitle (time • doctor • reason) and which buttons it offers.
class AppointmentListModel : public PagedRecordListModelOf<Appointment>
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
        DoctorNameRole,
        SubtitleRole,
        /// The check-in button: allowed to the viewer and the appointment still waiting.
        CheckInRole,
        /// Edit and cancel: the appointment is neither cancelled nor completed.
        EditableRole
    };
    Q_ENUM(Roles)

    using PagedRecordListModelOf::PagedRecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Whether the viewer may check patients in; changes only the check-in role of the rows.
    void setCheckInAllowed(bool allowed);

protected:
    [[nodiscard]] const ListRoles<Appointment> &roles() const override;

private:
    [[nodiscard]] static QString subtitle(const Appointment &appointment);
    [[nodiscard]] static bool editable(const Appointment &appointment);

    bool _checkInAllowed = true;
};

/// The 14-day trend as QML reads it: a list of {day, count}, oldest day first.
[[nodiscard]] QVariantList appointmentsTrendValue(const QList<std::pair<DateTime, qint64>> &days);

} // namespace tovira
