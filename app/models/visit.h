#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_VISIT_JSON(X)                                                                                 \
    X(id, "id", text)                                                                                        \
    X(patientId, "patient_id", text)                                                                         \
    X(doctorId, "doctor_id", optionalText)                                                                   \
    X(visitDate, "visit_date", strictTime)                                                                   \
    X(chiefComplaint, "chief_complaint", optionalText)                                                       \
    X(symptoms, "symptoms", optionalText)                                                                    \
    X(diagnosis, "diagnosis", optionalText)                                                                  \
    X(bloodPressure, "blood_pressure", optionalText)                                                         \
    X(pulse, "pulse", optionalText)                                                                          \
    X(temperature, "temperature", optionalText)                                                              \
    X(oxygenSaturation, "oxygen_saturation", optionalText)                                                   \
    X(weight, "weight", optionalText)                                                                        \
    X(height, "height", optionalText)                                                                        \
    X(doctorNotes, "doctor_notes", optionalText)                                                             \
    X(followUpDate, "follow_up_date", lenientTime)                                                           \
    X(visitType, "visit_type", optionalText)                                                                 \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

namespace tovira {

/// One consultation of a patient; vital signs are free texts as typed.
class Visit
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        QString patientId {};
        std::optional<QString> doctorId {};
        /// Set by the backend.
        DateTime visitDate {};
        std::optional<QString> chiefComplaint {};
        std::optional<QString> symptoms {};
        std::optional<QString> diagnosis {};
        std::optional<QString> bloodPressure {};
        std::optional<QString> pulse {};
        std::optional<QString> temperature {};
        std::optional<QString> oxygenSaturation {};
        std::optional<QString> weight {};
        std::optional<QString> height {};
        std::optional<QString> doctorNotes {};
        std::optional<DateTime> followUpDate {};
        std::optional<QString> visitType {};
        DateTime createdAt {};
        DateTime updatedAt {};

        bool operator==(const Fields &) const = default;
    };

    Visit() = default;
    explicit Visit(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Visit fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &patientId() const { return _f->patientId; }
    [[nodiscard]] const std::optional<QString> &doctorId() const { return _f->doctorId; }
    [[nodiscard]] const DateTime &visitDate() const { return _f->visitDate; }
    [[nodiscard]] const std::optional<QString> &chiefComplaint() const { return _f->chiefComplaint; }
    [[nodiscard]] const std::optional<QString> &symptoms() const { return _f->symptoms; }
    [[nodiscard]] const std::optional<QString> &diagnosis() const { return _f->diagnosis; }
    [[nodiscard]] const std::optional<QString> &bloodPressure() const { return _f->bloodPressure; }
    [[nodiscard]] const std::optional<QString> &pulse() const { return _f->pulse; }
    [[nodiscard]] const std::optional<QString> &temperature() const { return _f->temperature; }
    [[nodiscard]] const std::optional<QString> &oxygenSaturation() const { return _f->oxygenSaturation; }
    [[nodiscard]] const std::optional<QString> &weight() const { return _f->weight; }
    [[nodiscard]] const std::optional<QString> &height() const { return _f->height; }
    [[nodiscard]] const std::optional<QString> &doctorNotes() const { return _f->doctorNotes; }
    [[nodiscard]] const std::optional<DateTime> &followUpDate() const { return _f->followUpDate; }
    [[nodiscard]] const std::optional<QString> &visitType() const { return _f->visitType; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Visit, Q_RELOCATABLE_TYPE);
