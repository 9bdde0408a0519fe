#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h). The medicine and
// its strength are copied when the line is made and never edited.
#define TOVIRA_PRESCRIPTION_ITEM_JSON(X)                                                                     \
    X(id, "id", text)                                                                                        \
    X(prescriptionId, "prescription_id", text)                                                               \
    X(medicineId, "medicine_id", optionalText)                                                               \
    X(medicineNameSnapshot, "medicine_name_snapshot", text)                                                  \
    X(strengthSnapshot, "strength_snapshot", optionalText)                                                   \
    X(dosage, "dosage", optionalText)                                                                        \
    X(frequency, "frequency", optionalText)                                                                  \
    X(duration, "duration", optionalText)                                                                    \
    X(durationUnit, "duration_unit", optionalText)                                                           \
    X(route, "route", optionalText)                                                                          \
    X(instructions, "instructions", optionalText)                                                            \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(lineSeq, "line_seq", optionalWhole)

namespace tovira {

/// One prescribed medicine line: a catalogue medicine (medicineId set) or a free-text one,
/// with the name and strength copied in when the line was made.
class PrescriptionItem
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        friend bool operator==(const Fields &, const Fields &) = default;
    };

    PrescriptionItem() = default;
    explicit PrescriptionItem(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static PrescriptionItem fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &prescriptionId() const { return _f->prescriptionId; }
    [[nodiscard]] const std::optional<QString> &medicineId() const { return _f->medicineId; }
    [[nodiscard]] const QString &medicineNameSnapshot() const { return _f->medicineNameSnapshot; }
    [[nodiscard]] const std::optional<QString> &strengthSnapshot() const { return _f->strengthSnapshot; }
    [[nodiscard]] const std::optional<QString> &dosage() const { return _f->dosage; }
    [[nodiscard]] const std::optional<QString> &frequency() const { return _f->frequency; }
    [[nodiscard]] const std::optional<QString> &duration() const { return _f->duration; }
    [[nodiscard]] const std::optional<QString> &durationUnit() const { return _f->durationUnit; }
    [[nodiscard]] const std::optional<QString> &route() const { return _f->route; }
    [[nodiscard]] const std::optional<QString> &instructions() const { return _f->instructions; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }

    friend bool operator==(const PrescriptionItem &a, const PrescriptionItem &b) { return a._f == b._f; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::PrescriptionItem, Q_RELOCATABLE_TYPE);
