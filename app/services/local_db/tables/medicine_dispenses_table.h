/*
 * Models one table of dispensed medicines: the row as read, the values an insert must have, the
 * changes to write, and the description used to look up columns. MedicineDispensesTableColumns
 * joins them, since its tuple links a column's name to its members in the other structs. Data for
 * writing flows from the required struct through insert() to toColumns(), and data read back flows
 * through fromValues() into a row. A new column therefore touches the row, the companion, Index
 * and the tuple together.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct MedicineDispensesTableData
{
    QString id;
    QString clinicId;
    // May be empty, so a dispense can be stored without a prescription item, while medicineId
    // below is mandatory.
    std::optional<QString> prescriptionItemId;
    QString medicineId;
    // The row keeps its own text for the name beside medicineId. Nothing here updates it from
    // another table, so it stays as written until this column is written again.
    QString medicineNameSnapshot;
    // Has no initialiser, so a row must be filled by fromValues() or by braces before this number
    // is read.
    qint64 quantityDispensed;
    DateTime dispensedAt;
    std::optional<QString> dispensedBy;
    // Separate from dispensedAt: an insert must give both, and neither is derived from the other
    // here. This table has no updatedAt column.
    DateTime createdAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const MedicineDispensesTableData &a, const MedicineDispensesTableData &b);
};
// The seed has a default so that the function can be called directly, while Qt's hash containers
// pass their own seed.
[[nodiscard]] size_t qHash(const MedicineDispensesTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::MedicineDispensesTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct MedicineDispensesTableRequired
{
    // Seven of the 11 columns are mandatory. Of the remaining four, prescriptionItemId,
    // dispensedBy and deviceId may be empty in a row, and localOp has a Default.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> medicineId;
    Required<QString> medicineNameSnapshot;
    Required<qint64> quantityDispensed;
    Required<DateTime> dispensedAt;
    Required<DateTime> createdAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct MedicineDispensesTableCompanion
{
    using Required = MedicineDispensesTableRequired;
    // Inside this struct the alias above makes Required mean MedicineDispensesTableRequired, not
    // the Required<T> wrapper used for that struct's fields.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> prescriptionItemId;
    Slot<QString> medicineId;
    Slot<QString> medicineNameSnapshot;
    // An absent slot and a present 0 are different: the first leaves the quantity out of the
    // write, the second writes zero.
    Slot<qint64> quantityDispensed;
    Slot<DateTime> dispensedAt;
    Slot<QString> dispensedBy;
    Slot<DateTime> createdAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Stands outside the 11 declared columns, so it has no accessor in the description and no
    // counterpart in a row.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static MedicineDispensesTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(
        const MedicineDispensesTableCompanion &a, const MedicineDispensesTableCompanion &b);
};
[[nodiscard]] size_t qHash(const MedicineDispensesTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct MedicineDispensesTableColumns
{
    enum Index : int {
        // Positions run from id at 0 to deviceId at 10, which makes Count 11. Count must stay
        // last, because its value comes from the number of enumerators before it.
        id,
        clinicId,
        prescriptionItemId,
        medicineId,
        medicineNameSnapshot,
        quantityDispensed,
        dispensedAt,
        dispensedBy,
        createdAt,
        localOp,
        deviceId,
        Count,
    };
    // The order must match Index: quantityDispensed is the sixth entry here and has position 5
    // there. Each entry uses a member pointer, so a renamed field fails to compile here, whereas
    // the column name is plain text and must be changed by hand.
    static constexpr auto declared = std::tuple {
        required(u"id", &MedicineDispensesTableData::id, &MedicineDispensesTableCompanion::id,
            &MedicineDispensesTableRequired::id),
        required(u"clinicId", &MedicineDispensesTableData::clinicId,
            &MedicineDispensesTableCompanion::clinicId, &MedicineDispensesTableRequired::clinicId),
        column(u"prescriptionItemId", &MedicineDispensesTableData::prescriptionItemId,
            &MedicineDispensesTableCompanion::prescriptionItemId),
        required(u"medicineId", &MedicineDispensesTableData::medicineId,
            &MedicineDispensesTableCompanion::medicineId, &MedicineDispensesTableRequired::medicineId),
        required(u"medicineNameSnapshot", &MedicineDispensesTableData::medicineNameSnapshot,
            &MedicineDispensesTableCompanion::medicineNameSnapshot,
            &MedicineDispensesTableRequired::medicineNameSnapshot),
        required(u"quantityDispensed", &MedicineDispensesTableData::quantityDispensed,
            &MedicineDispensesTableCompanion::quantityDispensed,
            &MedicineDispensesTableRequired::quantityDispensed),
        required(u"dispensedAt", &MedicineDispensesTableData::dispensedAt,
            &MedicineDispensesTableCompanion::dispensedAt, &MedicineDispensesTableRequired::dispensedAt),
        column(u"dispensedBy", &MedicineDispensesTableData::dispensedBy,
            &MedicineDispensesTableCompanion::dispensedBy),
        required(u"createdAt", &MedicineDispensesTableData::createdAt,
            &MedicineDispensesTableCompanion::createdAt, &MedicineDispensesTableRequired::createdAt),
        column(u"localOp", &MedicineDispensesTableData::localOp, &MedicineDispensesTableCompanion::localOp,
            Default(u"none")),
        column(
            u"deviceId", &MedicineDispensesTableData::deviceId, &MedicineDispensesTableCompanion::deviceId),
    };
    // Defined in the .cpp file, where the list is built once from the tuple and then shared by
    // reference.
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class MedicineDispensesTableDescription
    : public TableOf<MedicineDispensesTableDescription, MedicineDispensesTableData,
          MedicineDispensesTableCompanion, MedicineDispensesTableColumns>
{
public:
    explicit MedicineDispensesTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // The Columns:: prefix is needed, because a bare id inside this class would name the accessor
    // itself and not the enumerator.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &prescriptionItemId() const
    {
        return column(Columns::prescriptionItemId);
    }
    [[nodiscard]] const ColumnDescription &medicineId() const { return column(Columns::medicineId); }
    [[nodiscard]] const ColumnDescription &medicineNameSnapshot() const
    {
        return column(Columns::medicineNameSnapshot);
    }
    // Returns the description of the column at position 5, not an amount; the amount is in
    // MedicineDispensesTableData.
    [[nodiscard]] const ColumnDescription &quantityDispensed() const
    {
        return column(Columns::quantityDispensed);
    }
    [[nodiscard]] const ColumnDescription &dispensedAt() const { return column(Columns::dispensedAt); }
    [[nodiscard]] const ColumnDescription &dispensedBy() const { return column(Columns::dispensedBy); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
