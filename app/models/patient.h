#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a Patient, in the order of the record's table.
struct PatientFields
{
    QString id {};
    /// Empty until the backend has assigned a number.
    QString patientNumber {};
    QString fullName {};
    QString mobile {};
    std::optional<QString> cnic {};
    std::optional<DateTime> dateOfBirth {};
    std::optional<qint64> age {};
    std::optional<QString> gender {};
    std::optional<QString> bloodGroup {};
    std::optional<QString> address {};
    std::optional<QString> allergies {};
    std::optional<QString> emergencyContact {};
    std::optional<QString> notes {};
    DateTime createdAt {};
    DateTime updatedAt {};

    bool operator==(const PatientFields &) const = default;
};

/// One patient of the clinic.
class Patient : public SharedRecord<Patient, PatientFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::patientNumber, u"patient_number", json_read::textOr(u"")),
        jsonField(&Fields::fullName, u"full_name", json_read::text),
        jsonField(&Fields::mobile, u"mobile", json_read::text),
        jsonField(&Fields::cnic, u"cnic", json_read::optionalText),
        jsonField(&Fields::dateOfBirth, u"date_of_birth", json_read::lenientTime),
        jsonField(&Fields::age, u"age", json_read::optionalInteger),
        jsonField(&Fields::gender, u"gender", json_read::optionalText),
        jsonField(&Fields::bloodGroup, u"blood_group", json_read::optionalText),
        jsonField(&Fields::address, u"address", json_read::optionalText),
        jsonField(&Fields::allergies, u"allergies", json_read::optionalText),
        jsonField(&Fields::emergencyContact, u"emergency_contact", json_read::optionalText),
        jsonField(&Fields::notes, u"notes", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Patient, Q_RELOCATABLE_TYPE);
