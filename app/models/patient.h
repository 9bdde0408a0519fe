#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_PATIENT_JSON(X)                                                                               \
    X(id, "id", text)                                                                                        \
    X(patientNumber, "patient_number", textOr(QString()))                                                    \
    X(fullName, "full_name", text)                                                                           \
    X(mobile, "mobile", text)                                                                                \
    X(cnic, "cnic", optionalText)                                                                            \
    X(dateOfBirth, "date_of_birth", lenientTime)                                                             \
    X(age, "age", optionalInteger)                                                                           \
    X(gender, "gender", optionalText)                                                                        \
    X(bloodGroup, "blood_group", optionalText)                                                               \
    X(address, "address", optionalText)                                                                      \
    X(allergies, "allergies", optionalText)                                                                  \
    X(emergencyContact, "emergency_contact", optionalText)                                                   \
    X(notes, "notes", optionalText)                                                                          \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

namespace tovira {

/// One patient of the clinic.
class Patient
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        bool operator==(const Fields &) const = default;
    };

    Patient() = default;
    explicit Patient(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Patient fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &patientNumber() const { return _f->patientNumber; }
    [[nodiscard]] const QString &fullName() const { return _f->fullName; }
    [[nodiscard]] const QString &mobile() const { return _f->mobile; }
    [[nodiscard]] const std::optional<QString> &cnic() const { return _f->cnic; }
    [[nodiscard]] const std::optional<DateTime> &dateOfBirth() const { return _f->dateOfBirth; }
    [[nodiscard]] const std::optional<qint64> &age() const { return _f->age; }
    [[nodiscard]] const std::optional<QString> &gender() const { return _f->gender; }
    [[nodiscard]] const std::optional<QString> &bloodGroup() const { return _f->bloodGroup; }
    [[nodiscard]] const std::optional<QString> &address() const { return _f->address; }
    [[nodiscard]] const std::optional<QString> &allergies() const { return _f->allergies; }
    [[nodiscard]] const std::optional<QString> &emergencyContact() const { return _f->emergencyContact; }
    [[nodiscard]] const std::optional<QString> &notes() const { return _f->notes; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Patient, Q_RELOCATABLE_TYPE);
