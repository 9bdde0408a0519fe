/*
 * Describes one table in several forms: a row as read, the values an insert needs, the slots of a
 * write, and the order of the columns. The tuple `declared` ties the first three together with
 * member pointers, so it has to stand after them, where their types are complete. The description
 * class then turns a column position into its description and an array of values into a row. A new
 * column needs a row field, a slot, an enumerator and a tuple entry, the last two at the same
 * position.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct PrescriptionItemsTableData
{
    QString id;
    QString clinicId;
    QString prescriptionId;
    // A row may come without a medicine id, while medicineNameSnapshot below is a plain string and
    // is required on insert. Code that shows an item can use the name directly but must test this
    // field first.
    std::optional<QString> medicineId;
    QString medicineNameSnapshot;
    std::optional<QString> strengthSnapshot;
    std::optional<QString> dosage;
    std::optional<QString> frequency;
    std::optional<QString> duration;
    // Held apart from duration, and each is optional on its own, so one can be set while the other
    // is empty.
    std::optional<QString> durationUnit;
    std::optional<QString> route;
    std::optional<QString> instructions;
    // The relocatable declaration after this struct promises Qt that a row can be moved as raw
    // bytes. A field whose type keeps a pointer into itself would break that promise, so check the
    // type of a new field against it.
    DateTime createdAt;
    // An empty optional and 0 are different values here; test for presence before comparing or
    // sorting.
    std::optional<qint64> lineSeq;
    // Neither optional nor among the required values: `declared` gives the column the default
    // "none", so an insert may leave its slot absent.
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const PrescriptionItemsTableData &a, const PrescriptionItemsTableData &b);
};
// Lives in the namespace of the row type so that QHash and QSet find it by argument-dependent
// lookup. It has to agree with operator==, and both are given `declared` for that.
[[nodiscard]] size_t qHash(const PrescriptionItemsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::PrescriptionItemsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct PrescriptionItemsTableRequired
{
    // Required<...> is the template here. Inside the companion below, the alias Required hides
    // that template and means this whole struct, which is what insert takes.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> prescriptionId;
    Required<QString> medicineNameSnapshot;
    Required<DateTime> createdAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct PrescriptionItemsTableCompanion
{
    using Required = PrescriptionItemsTableRequired;
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> prescriptionId;
    // The slot wraps the plain type even though the row holds a std::optional, so the slot type
    // does not tell which columns may be empty; the row struct does.
    Slot<QString> medicineId;
    Slot<QString> medicineNameSnapshot;
    Slot<QString> strengthSnapshot;
    Slot<QString> dosage;
    Slot<QString> frequency;
    Slot<QString> duration;
    Slot<QString> durationUnit;
    Slot<QString> route;
    Slot<QString> instructions;
    Slot<DateTime> createdAt;
    Slot<qint64> lineSeq;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Has no enumerator, no entry in `declared` and no field in the row, so the tuple offers no
    // path to it and a row that was read does not carry it.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static PrescriptionItemsTableCompanion insert(Required required);
    // Defined in the source file because it uses `declared`, which itself points at members of
    // this struct and can only be complete further down.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(
        const PrescriptionItemsTableCompanion &a, const PrescriptionItemsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const PrescriptionItemsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct PrescriptionItemsTableColumns
{
    // Counting starts at 0, so id is 0, createdAt is 12 and deviceId is 15. Count stands last and
    // thereby equals the number of columns, 16; put new columns before it.
    enum Index : int {
        id,
        clinicId,
        prescriptionId,
        medicineId,
        medicineNameSnapshot,
        strengthSnapshot,
        dosage,
        frequency,
        duration,
        durationUnit,
        route,
        instructions,
        createdAt,
        lineSeq,
        localOp,
        deviceId,
        Count,
    };
    // Entry n must describe the column of enumerator n: lineSeq is 13 in both. Swapping two
    // entries of the same type, such as dosage and frequency, would still compile but put the
    // positions out of step. An entry made with required also points into the Required struct; one
    // made with column does not, so its slot starts absent after insert.
    static constexpr auto declared = std::tuple {
        required(u"id", &PrescriptionItemsTableData::id, &PrescriptionItemsTableCompanion::id,
            &PrescriptionItemsTableRequired::id),
        required(u"clinicId", &PrescriptionItemsTableData::clinicId,
            &PrescriptionItemsTableCompanion::clinicId, &PrescriptionItemsTableRequired::clinicId),
        required(u"prescriptionId", &PrescriptionItemsTableData::prescriptionId,
            &PrescriptionItemsTableCompanion::prescriptionId,
            &PrescriptionItemsTableRequired::prescriptionId),
        column(u"medicineId", &PrescriptionItemsTableData::medicineId,
            &PrescriptionItemsTableCompanion::medicineId),
        required(u"medicineNameSnapshot", &PrescriptionItemsTableData::medicineNameSnapshot,
            &PrescriptionItemsTableCompanion::medicineNameSnapshot,
            &PrescriptionItemsTableRequired::medicineNameSnapshot),
        column(u"strengthSnapshot", &PrescriptionItemsTableData::strengthSnapshot,
            &PrescriptionItemsTableCompanion::strengthSnapshot),
        column(u"dosage", &PrescriptionItemsTableData::dosage, &PrescriptionItemsTableCompanion::dosage),
        column(u"frequency", &PrescriptionItemsTableData::frequency,
            &PrescriptionItemsTableCompanion::frequency),
        column(
            u"duration", &PrescriptionItemsTableData::duration, &PrescriptionItemsTableCompanion::duration),
        column(u"durationUnit", &PrescriptionItemsTableData::durationUnit,
            &PrescriptionItemsTableCompanion::durationUnit),
        column(u"route", &PrescriptionItemsTableData::route, &PrescriptionItemsTableCompanion::route),
        column(u"instructions", &PrescriptionItemsTableData::instructions,
            &PrescriptionItemsTableCompanion::instructions),
        required(u"createdAt", &PrescriptionItemsTableData::createdAt,
            &PrescriptionItemsTableCompanion::createdAt, &PrescriptionItemsTableRequired::createdAt),
        column(u"lineSeq", &PrescriptionItemsTableData::lineSeq, &PrescriptionItemsTableCompanion::lineSeq),
        column(u"localOp", &PrescriptionItemsTableData::localOp, &PrescriptionItemsTableCompanion::localOp,
            Default(u"none")),
        column(
            u"deviceId", &PrescriptionItemsTableData::deviceId, &PrescriptionItemsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class PrescriptionItemsTableDescription
    : public TableOf<PrescriptionItemsTableDescription, PrescriptionItemsTableData,
          PrescriptionItemsTableCompanion, PrescriptionItemsTableColumns>
{
public:
    // Both arguments may be left out, which gives a description with a null database and no alias.
    explicit PrescriptionItemsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // In this class, column is the member inherited from TableOf, looked up by position; it hides
    // the helper of the same name that builds entries of `declared`. The accessors below work the
    // same way, so a wrong enumerator in one would return another column without a compile error.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &prescriptionId() const { return column(Columns::prescriptionId); }
    [[nodiscard]] const ColumnDescription &medicineId() const { return column(Columns::medicineId); }
    [[nodiscard]] const ColumnDescription &medicineNameSnapshot() const
    {
        return column(Columns::medicineNameSnapshot);
    }
    [[nodiscard]] const ColumnDescription &strengthSnapshot() const
    {
        return column(Columns::strengthSnapshot);
    }
    [[nodiscard]] const ColumnDescription &dosage() const { return column(Columns::dosage); }
    [[nodiscard]] const ColumnDescription &frequency() const { return column(Columns::frequency); }
    [[nodiscard]] const ColumnDescription &duration() const { return column(Columns::duration); }
    [[nodiscard]] const ColumnDescription &durationUnit() const { return column(Columns::durationUnit); }
    [[nodiscard]] const ColumnDescription &route() const { return column(Columns::route); }
    [[nodiscard]] const ColumnDescription &instructions() const { return column(Columns::instructions); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &lineSeq() const { return column(Columns::lineSeq); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
