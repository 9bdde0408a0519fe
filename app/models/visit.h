#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a Visit, in the order of the record's table.
struct VisitFields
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

    bool operator==(const VisitFields &) const = default;
};

/// One consultation of a patient; vital signs are free texts as typed.
class Visit : public SharedRecord<Visit, VisitFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::patientId, u"patient_id", json_read::text),
        jsonField(&Fields::doctorId, u"doctor_id", json_read::optionalText),
        jsonField(&Fields::visitDate, u"visit_date", json_read::strictTime),
        jsonField(&Fields::chiefComplaint, u"chief_complaint", json_read::optionalText),
        jsonField(&Fields::symptoms, u"symptoms", json_read::optionalText),
        jsonField(&Fields::diagnosis, u"diagnosis", json_read::optionalText),
        jsonField(&Fields::bloodPressure, u"blood_pressure", json_read::optionalText),
        jsonField(&Fields::pulse, u"pulse", json_read::optionalText),
        jsonField(&Fields::temperature, u"temperature", json_read::optionalText),
        jsonField(&Fields::oxygenSaturation, u"oxygen_saturation", json_read::optionalText),
        jsonField(&Fields::weight, u"weight", json_read::optionalText),
        jsonField(&Fields::height, u"height", json_read::optionalText),
        jsonField(&Fields::doctorNotes, u"doctor_notes", json_read::optionalText),
        jsonField(&Fields::followUpDate, u"follow_up_date", json_read::lenientTime),
        jsonField(&Fields::visitType, u"visit_type", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Visit, Q_RELOCATABLE_TYPE);
