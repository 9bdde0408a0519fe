#pragma once

#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule, sending rule (models/json_fields.h).
#define TOVIRA_APPOINTMENT_JSON(X)                                                                           \
    X(id, "id", text, sent)                                                                                  \
    X(patientId, "patient_id", text, sent)                                                                   \
    X(scheduledAt, "scheduled_at", localTime, utcTime)                                                       \
    X(status, "status", textOr(u"scheduled"_s), sent)                                                        \
    X(reason, "reason", optionalText, nonEmptyOrNull)                                                        \
    X(notes, "notes", optionalText, nonEmptyOrNull)                                                          \
    X(doctorName, "doctor_name", optionalText, nonEmptyOrNull)                                               \
    X(createdAt, "created_at", strictTime, notSent)                                                          \
    X(updatedAt, "updated_at", updatedTime, notSent)

namespace tovira {

/// One scheduled appointment of a patient. The scheduled time is read into local time and
/// sent in UTC.
class Appointment
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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
    };

    Appointment() = default;
    explicit Appointment(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Appointment fromJson(const QCborMap &row);
    [[nodiscard]] JsonObjectBuilder toInsertJson(const QString &createdBy) const;

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const QString &id() const { return _f.id; }
    [[nodiscard]] const QString &patientId() const { return _f.patientId; }
    [[nodiscard]] const QString &patientName() const { return _f.patientName; }
    [[nodiscard]] const DateTime &scheduledAt() const { return _f.scheduledAt; }
    [[nodiscard]] const QString &status() const { return _f.status; }
    [[nodiscard]] const std::optional<QString> &reason() const { return _f.reason; }
    [[nodiscard]] const std::optional<QString> &notes() const { return _f.notes; }
    [[nodiscard]] const std::optional<QString> &doctorName() const { return _f.doctorName; }
    [[nodiscard]] const DateTime &createdAt() const { return _f.createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f.updatedAt; }
    [[nodiscard]] bool isCompleted() const { return _f.status == u"completed"; }
    [[nodiscard]] bool isCancelled() const { return _f.status == u"cancelled"; }
    [[nodiscard]] bool isCheckedIn() const { return _f.status == u"checked_in"; }

private:
    Fields _f;
};

} // namespace tovira
