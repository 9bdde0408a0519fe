#pragma once

#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule, sending rule (models/json_fields.h).
#define TOVIRA_DOCTOR_JSON(X)                                                                                \
    X(id, "id", text, sent)                                                                                  \
    X(fullName, "full_name", text, sent)                                                                     \
    X(specialization, "specialization", optionalText, nonEmptyOrNull)                                        \
    X(qualification, "qualification", optionalText, nonEmptyOrNull)                                          \
    X(phone, "phone", optionalText, nonEmptyOrNull)                                                          \
    X(email, "email", optionalText, nonEmptyOrNull)                                                          \
    X(isActive, "is_active", flagOr(true), sent)                                                             \
    X(createdAt, "created_at", strictTime, notSent)                                                          \
    X(updatedAt, "updated_at", updatedTime, notSent)

namespace tovira {

/// One entry of the clinic's list of doctors (not a sign-in account).
class Doctor
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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
    };

    Doctor() = default;
    explicit Doctor(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Doctor fromJson(const QCborMap &row);
    [[nodiscard]] JsonObjectBuilder toInsertJson() const;

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const QString &id() const { return _f.id; }
    [[nodiscard]] const QString &fullName() const { return _f.fullName; }
    [[nodiscard]] const std::optional<QString> &specialization() const { return _f.specialization; }
    [[nodiscard]] const std::optional<QString> &qualification() const { return _f.qualification; }
    [[nodiscard]] const std::optional<QString> &phone() const { return _f.phone; }
    [[nodiscard]] const std::optional<QString> &email() const { return _f.email; }
    [[nodiscard]] bool isActive() const { return _f.isActive; }
    [[nodiscard]] const DateTime &createdAt() const { return _f.createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f.updatedAt; }
    /// "Dr. " and the name, then " (specialization)" when there is one.
    [[nodiscard]] QString displayName() const;

private:
    Fields _f;
};

} // namespace tovira
