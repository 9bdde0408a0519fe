#pragma once

#include "core/utils/date_time.h"
#include "models/prescription_item.h"

#include <QCborMap>
#include <QList>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_PRESCRIPTION_JSON(X)                                                                          \
    X(id, "id", text)                                                                                        \
    X(visitId, "visit_id", text)                                                                             \
    X(patientId, "patient_id", text)                                                                         \
    X(doctorId, "doctor_id", optionalText)                                                                   \
    X(prescriptionDate, "prescription_date", strictTime)                                                     \
    X(instructions, "instructions", optionalText)                                                            \
    X(createdAt, "created_at", strictTime)

namespace tovira {

/// The one prescription of a visit. Built in the program it carries its lines; read from a
/// backend row it has none (lines are separate rows).
class Prescription
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        QString visitId {};
        QString patientId {};
        std::optional<QString> doctorId {};
        DateTime prescriptionDate {};
        std::optional<QString> instructions {};
        DateTime createdAt {};
        QList<PrescriptionItem> items {};

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    Prescription() = default;
    explicit Prescription(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Prescription fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const QString &id() const { return _f.id; }
    [[nodiscard]] const QString &visitId() const { return _f.visitId; }
    [[nodiscard]] const QString &patientId() const { return _f.patientId; }
    [[nodiscard]] const std::optional<QString> &doctorId() const { return _f.doctorId; }
    [[nodiscard]] const DateTime &prescriptionDate() const { return _f.prescriptionDate; }
    [[nodiscard]] const std::optional<QString> &instructions() const { return _f.instructions; }
    [[nodiscard]] const DateTime &createdAt() const { return _f.createdAt; }
    [[nodiscard]] const QList<PrescriptionItem> &items() const { return _f.items; }

    friend bool operator==(const Prescription &a, const Prescription &b) { return a._f == b._f; }

private:
    Fields _f;
};

} // namespace tovira
