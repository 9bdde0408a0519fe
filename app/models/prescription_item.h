#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a PrescriptionItem, in the order of the record's table.
struct PrescriptionItemFields
{
    QString id {};
    QString prescriptionId {};
    std::optional<QString> medicineId {};
    QString medicineNameSnapshot {};
    std::optional<QString> strengthSnapshot {};
    std::optional<QString> dosage {};
    std::optional<QString> frequency {};
    /// The number text without its unit.
    std::optional<QString> duration {};
    std::optional<QString> durationUnit {};
    std::optional<QString> route {};
    std::optional<QString> instructions {};
    DateTime createdAt {};
    /// The server's count at the line's insert: lines of one insert share their time, and
    /// this gives the order they were entered in. None until the line is stored there.
    std::optional<qint64> lineSeq {};

    friend bool operator==(const PrescriptionItemFields &, const PrescriptionItemFields &) = default;
};

/// One prescribed medicine line: a catalogue medicine (medicineId set) or a free-text one,
/// with the name and strength copied in when the line was made.
class PrescriptionItem : public SharedRecord<PrescriptionItem, PrescriptionItemFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h). The medicine and its strength
    /// are copied when the line is made and never edited.
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::prescriptionId, u"prescription_id", json_read::text),
        jsonField(&Fields::medicineId, u"medicine_id", json_read::optionalText),
        jsonField(&Fields::medicineNameSnapshot, u"medicine_name_snapshot", json_read::text),
        jsonField(&Fields::strengthSnapshot, u"strength_snapshot", json_read::optionalText),
        jsonField(&Fields::dosage, u"dosage", json_read::optionalText),
        jsonField(&Fields::frequency, u"frequency", json_read::optionalText),
        jsonField(&Fields::duration, u"duration", json_read::optionalText),
        jsonField(&Fields::durationUnit, u"duration_unit", json_read::optionalText),
        jsonField(&Fields::route, u"route", json_read::optionalText),
        jsonField(&Fields::instructions, u"instructions", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::lineSeq, u"line_seq", json_read::optionalWhole),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::PrescriptionItem, Q_RELOCATABLE_TYPE);
