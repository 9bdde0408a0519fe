#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_DOCTOR_JSON(X)                                                                                \
    X(id, "id", text)                                                                                        \
    X(fullName, "full_name", text)                                                                           \
    X(specialization, "specialization", optionalText)                                                        \
    X(qualification, "qualification", optionalText)                                                          \
    X(phone, "phone", optionalText)                                                                          \
    X(email, "email", optionalText)                                                                          \
    X(isActive, "is_active", flagOr(true))                                                                   \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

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

        bool operator==(const Fields &) const = default;
    };

    Doctor() = default;
    explicit Doctor(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Doctor fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &fullName() const { return _f->fullName; }
    [[nodiscard]] const std::optional<QString> &specialization() const { return _f->specialization; }
    [[nodiscard]] const std::optional<QString> &qualification() const { return _f->qualification; }
    [[nodiscard]] const std::optional<QString> &phone() const { return _f->phone; }
    [[nodiscard]] const std::optional<QString> &email() const { return _f->email; }
    [[nodiscard]] bool isActive() const { return _f->isActive; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }
    /// "Dr. " and the name, then " (specialization)" when there is one.
    [[nodiscard]] QString displayName() const;

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Doctor, Q_RELOCATABLE_TYPE);
