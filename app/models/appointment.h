#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_APPOINTMENT_JSON(X)                                                                           \
    X(id, "id", text)                                                                                        \
    X(patientId, "patient_id", text)                                                                         \
    X(scheduledAt, "scheduled_at", localTime)                                                                \
    X(status, "status", textOr(u"scheduled"_s))                                                              \
    X(reason, "reason", optionalText)                                                                        \
    X(notes, "notes", optionalText)                                                                          \
    X(doctorName, "doctor_name", optionalText)                                                               \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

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

        bool operator==(const Fields &) const = default;
    };

    Appointment() = default;
    explicit Appointment(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Appointment fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &patientId() const { return _f->patientId; }
    [[nodiscard]] const QString &patientName() const { return _f->patientName; }
    [[nodiscard]] const DateTime &scheduledAt() const { return _f->scheduledAt; }
    [[nodiscard]] const QString &status() const { return _f->status; }
    [[nodiscard]] const std::optional<QString> &reason() const { return _f->reason; }
    [[nodiscard]] const std::optional<QString> &notes() const { return _f->notes; }
    [[nodiscard]] const std::optional<QString> &doctorName() const { return _f->doctorName; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }
    [[nodiscard]] bool isCompleted() const { return _f->status == u"completed"; }
    [[nodiscard]] bool isCancelled() const { return _f->status == u"cancelled"; }
    [[nodiscard]] bool isCheckedIn() const { return _f->status == u"checked_in"; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Appointment, Q_RELOCATABLE_TYPE);
