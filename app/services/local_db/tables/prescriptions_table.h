/*
 * Declares the prescriptions table as a row type, a set of required values, a companion for writes
 * and a tuple that links their members column by column. Data comes in through the description's
 * fromValues and goes out through the companion's toColumns, both relying on the order of that
 * tuple. The namespace is closed and reopened around the type-info macro because it specialises a
 * Qt template and so cannot stand inside tovira.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct PrescriptionsTableData
{
    QString id;
    QString clinicId;
    // Visit and patient are both stored and both required on insert; nothing in this struct
    // derives one from the other, so the caller has to keep them consistent.
    QString visitId;
    QString patientId;
    // Unlike the patient, the doctor may be missing, so test the optional before reading it.
    std::optional<QString> doctorId;
    // Separate from createdAt below: both are required, and neither is filled from the other here.
    DateTime prescriptionDate;
    std::optional<QString> instructions;
    DateTime createdAt;
    // Always holds a string in a row; the default "none" in `declared` is what lets an insert omit
    // it.
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    // Declared only inside the struct, so other files reach it through argument-dependent lookup,
    // when an operand is a row.
    friend bool operator==(const PrescriptionsTableData &a, const PrescriptionsTableData &b);
};
[[nodiscard]] size_t qHash(const PrescriptionsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::PrescriptionsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct PrescriptionsTableRequired
{
    // Six of the 10 columns must be given. The others are the three optional ones, doctorId,
    // instructions and deviceId, and localOp with its default.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> visitId;
    Required<QString> patientId;
    Required<DateTime> prescriptionDate;
    Required<DateTime> createdAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct PrescriptionsTableCompanion
{
    using Required = PrescriptionsTableRequired;
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> visitId;
    Slot<QString> patientId;
    // Absent after insert, since it is not a required value; assign it before toColumns if the
    // prescription has a doctor.
    Slot<QString> doctorId;
    Slot<DateTime> prescriptionDate;
    Slot<QString> instructions;
    Slot<DateTime> createdAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // An extra slot beyond the 10 declared columns: with no tuple entry or position of its own, it
    // cannot be reached through `declared`.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static PrescriptionsTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const PrescriptionsTableCompanion &a, const PrescriptionsTableCompanion &b);
};
// Hashes the outcome of toColumns, so changing a slot of a companion that is already a key in a
// QHash can make it impossible to find.
[[nodiscard]] size_t qHash(const PrescriptionsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct PrescriptionsTableColumns
{
    // Positions are specific to this table: createdAt is 7 here but 12 in the prescription items,
    // so do not carry an index from one table to another.
    enum Index : int {
        id,
        clinicId,
        visitId,
        patientId,
        doctorId,
        prescriptionDate,
        instructions,
        createdAt,
        localOp,
        deviceId,
        Count,
    };
    // Each entry links one column name to its row field and its slot, and a required one also to
    // the value that insert takes. Keep the order equal to Index: prescriptionDate is the sixth
    // entry and has position 5. Turning a column entry into a required one also needs a field in
    // the Required struct.
    static constexpr auto declared = std::tuple {
        required(u"id", &PrescriptionsTableData::id, &PrescriptionsTableCompanion::id,
            &PrescriptionsTableRequired::id),
        required(u"clinicId", &PrescriptionsTableData::clinicId, &PrescriptionsTableCompanion::clinicId,
            &PrescriptionsTableRequired::clinicId),
        required(u"visitId", &PrescriptionsTableData::visitId, &PrescriptionsTableCompanion::visitId,
            &PrescriptionsTableRequired::visitId),
        required(u"patientId", &PrescriptionsTableData::patientId, &PrescriptionsTableCompanion::patientId,
            &PrescriptionsTableRequired::patientId),
        column(u"doctorId", &PrescriptionsTableData::doctorId, &PrescriptionsTableCompanion::doctorId),
        required(u"prescriptionDate", &PrescriptionsTableData::prescriptionDate,
            &PrescriptionsTableCompanion::prescriptionDate, &PrescriptionsTableRequired::prescriptionDate),
        column(u"instructions", &PrescriptionsTableData::instructions,
            &PrescriptionsTableCompanion::instructions),
        required(u"createdAt", &PrescriptionsTableData::createdAt, &PrescriptionsTableCompanion::createdAt,
            &PrescriptionsTableRequired::createdAt),
        column(u"localOp", &PrescriptionsTableData::localOp, &PrescriptionsTableCompanion::localOp,
            Default(u"none")),
        column(u"deviceId", &PrescriptionsTableData::deviceId, &PrescriptionsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class PrescriptionsTableDescription : public TableOf<PrescriptionsTableDescription, PrescriptionsTableData,
                                          PrescriptionsTableCompanion, PrescriptionsTableColumns>
{
public:
    // Explicit, so a bare database pointer does not turn into a table description by accident.
    explicit PrescriptionsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // Position 0 from Index selects the first column; the enumerators reach this class as Columns,
    // a name that comes from TableOf.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &visitId() const { return column(Columns::visitId); }
    [[nodiscard]] const ColumnDescription &patientId() const { return column(Columns::patientId); }
    [[nodiscard]] const ColumnDescription &doctorId() const { return column(Columns::doctorId); }
    [[nodiscard]] const ColumnDescription &prescriptionDate() const
    {
        return column(Columns::prescriptionDate);
    }
    [[nodiscard]] const ColumnDescription &instructions() const { return column(Columns::instructions); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
