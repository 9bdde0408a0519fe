#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of an Appointment, in the order of the record's table.
struct AppointmentFields
{
    QString id {};
    QString patientId {};
    /// Not in backend rows; filled from the local patients table for display.
    QString patientName {};
    DateTime scheduledAt {};
    /// "scheduled", "confirmed", "checked_in", "completed" or "cancelled"; not restricted.
    QString status = QStringLiteral("scheduled");
    std::optional<QString> reason {};
    std::optional<QString> notes {};
    /// A free text, not a reference to a Doctor.
    std::optional<QString> doctorName {};
    DateTime createdAt {};
    DateTime updatedAt {};

    bool operator==(const AppointmentFields &) const = default;
};

/// One scheduled appointment of a patient. The scheduled time is read into local time and
/// sent in UTC.
class Appointment : public SharedRecord<Appointment, AppointmentFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::patientId, u"patient_id", json_read::text),
        jsonField(&Fields::scheduledAt, u"scheduled_at", json_read::localTime),
        jsonField(&Fields::status, u"status", json_read::textOr(u"scheduled")),
        jsonField(&Fields::reason, u"reason", json_read::optionalText),
        jsonField(&Fields::notes, u"notes", json_read::optionalText),
        jsonField(&Fields::doctorName, u"doctor_name", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);

    [[nodiscard]] bool isCompleted() const { return fields().status == u"completed"; }
    [[nodiscard]] bool isCancelled() const { return fields().status == u"cancelled"; }
    [[nodiscard]] bool isCheckedIn() const { return fields().status == u"checked_in"; }
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Appointment, Q_RELOCATABLE_TYPE);
