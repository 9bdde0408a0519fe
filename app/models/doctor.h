#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a Doctor, in the order of the record's table.
struct DoctorFields
{
    QString id {};
    QString fullName {};
    std::optional<QString> specialization {};
    std::optional<QString> qualification {};
    std::optional<QString> phone {};
    std::optional<QString> email {};
    bool isActive = true;
    DateTime createdAt {};
    DateTime updatedAt {};

    bool operator==(const DoctorFields &) const = default;
};

/// One entry of the clinic's list of doctors (not a sign-in account).
class Doctor : public SharedRecord<Doctor, DoctorFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::fullName, u"full_name", json_read::text),
        jsonField(&Fields::specialization, u"specialization", json_read::optionalText),
        jsonField(&Fields::qualification, u"qualification", json_read::optionalText),
        jsonField(&Fields::phone, u"phone", json_read::optionalText),
        jsonField(&Fields::email, u"email", json_read::optionalText),
        jsonField(&Fields::isActive, u"is_active", json_read::flagOr(true)),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);

    /// "Dr. " and the name, then " (specialization)" when there is one.
    [[nodiscard]] QString displayName() const;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Doctor, Q_RELOCATABLE_TYPE);
