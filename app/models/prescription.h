#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/prescription_item.h"
#include "models/shared_fields.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovira {

/// Every field of a Prescription, in the order of the record's table.
struct PrescriptionFields
{
    QString id {};
    QString visitId {};
    QString patientId {};
    std::optional<QString> doctorId {};
    DateTime prescriptionDate {};
    std::optional<QString> instructions {};
    DateTime createdAt {};
    QList<PrescriptionItem> items {};

    friend bool operator==(const PrescriptionFields &, const PrescriptionFields &) = default;
};

/// The one prescription of a visit. Built in the program it carries its lines; read from a
/// backend row it has none (lines are separate rows).
class Prescription : public SharedRecord<Prescription, PrescriptionFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::visitId, u"visit_id", json_read::text),
        jsonField(&Fields::patientId, u"patient_id", json_read::text),
        jsonField(&Fields::doctorId, u"doctor_id", json_read::optionalText),
        jsonField(&Fields::prescriptionDate, u"prescription_date", json_read::strictTime),
        jsonField(&Fields::instructions, u"instructions", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Prescription, Q_RELOCATABLE_TYPE);
