/*
 * Defines how a medicine and its stock figures are held in memory and matched to the columns of
 * medicines_table. Rows come out of fromValues() complete, whereas a companion may hold just some
 * of the columns, which makes it fit for updates as well as inserts.
 * MedicinesTableColumns::declared is the link between the two forms: it gives a column's name, its
 * row field, its slot and, where one exists, its Default or required field. The description's
 * accessors reach columns by Index, so the enum and the tuple must change together.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct MedicinesTableData
{
    QString id;
    QString clinicId;
    QString medicineName;
    std::optional<QString> genericName;
    std::optional<QString> strength;
    std::optional<QString> dosageForm;
    std::optional<QString> manufacturer;
    std::optional<QString> instructions;
    // Not optional, because the column is declared with Default(true): a medicine inserted without
    // this slot is meant to be active.
    bool isActive;
    // Declared with Default(qint64(0)). The cast gives the default the same type as this field,
    // where a bare 0 would be an int.
    qint64 stockQuantity;
    // An empty optional means that no threshold is stored, which is not the same as a threshold of
    // 0. Code that compares stock with it must check for a value first.
    std::optional<qint64> lowStockThreshold;
    std::optional<QString> unit;
    DateTime createdAt;
    DateTime updatedAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    // As a friend declared in the struct, it is found when an argument is a MedicinesTableData,
    // and both operands are treated alike.
    friend bool operator==(const MedicinesTableData &a, const MedicinesTableData &b);
};
// Equal rows must give equal hashes for QHash to find them, so this function and operator== have
// to go on using the same tuple.
[[nodiscard]] size_t qHash(const MedicinesTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::MedicinesTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct MedicinesTableRequired
{
    // Five of the 16 columns are mandatory. Three of the others, isActive, stockQuantity and
    // localOp, have a Default; the remaining eight may be empty in a row.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> medicineName;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct MedicinesTableCompanion
{
    using Required = MedicinesTableRequired;
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> medicineName;
    Slot<QString> genericName;
    Slot<QString> strength;
    Slot<QString> dosageForm;
    Slot<QString> manufacturer;
    Slot<QString> instructions;
    // Three states are possible: absent leaves the flag out of the write, while present true and
    // present false both write it. Test for presence before using the value.
    Slot<bool> isActive;
    // Holds the quantity to store, not a difference to add; nothing in this struct reads the
    // earlier stock.
    Slot<qint64> stockQuantity;
    Slot<qint64> lowStockThreshold;
    Slot<QString> unit;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Has no place in Index or the tuple, so MedicinesTableData offers no way to read it back.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static MedicinesTableCompanion insert(Required required);
    // Slots that are absent should not show up in the result, so a companion with just
    // stockQuantity set stands for a change to that one column.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const MedicinesTableCompanion &a, const MedicinesTableCompanion &b);
};
[[nodiscard]] size_t qHash(const MedicinesTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct MedicinesTableColumns
{
    enum Index : int {
        // Positions start at 0: isActive is 8, stockQuantity is 9 and deviceId is 15, so Count is
        // 16. Swapping two names here without swapping their tuple entries would make their
        // accessors return each other's column.
        id,
        clinicId,
        medicineName,
        genericName,
        strength,
        dosageForm,
        manufacturer,
        instructions,
        isActive,
        stockQuantity,
        lowStockThreshold,
        unit,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // A column takes one of three forms: required() with a field in MedicinesTableRequired,
    // column() with a Default for a row field that is not optional, or plain column() for an
    // optional one. Keep to these pairs when adding a column, so that a row field that cannot be
    // empty has a source for its value.
    static constexpr auto declared = std::tuple {
        required(u"id", &MedicinesTableData::id, &MedicinesTableCompanion::id, &MedicinesTableRequired::id),
        required(u"clinicId", &MedicinesTableData::clinicId, &MedicinesTableCompanion::clinicId,
            &MedicinesTableRequired::clinicId),
        required(u"medicineName", &MedicinesTableData::medicineName, &MedicinesTableCompanion::medicineName,
            &MedicinesTableRequired::medicineName),
        column(u"genericName", &MedicinesTableData::genericName, &MedicinesTableCompanion::genericName),
        column(u"strength", &MedicinesTableData::strength, &MedicinesTableCompanion::strength),
        column(u"dosageForm", &MedicinesTableData::dosageForm, &MedicinesTableCompanion::dosageForm),
        column(u"manufacturer", &MedicinesTableData::manufacturer, &MedicinesTableCompanion::manufacturer),
        column(u"instructions", &MedicinesTableData::instructions, &MedicinesTableCompanion::instructions),
        column(u"isActive", &MedicinesTableData::isActive, &MedicinesTableCompanion::isActive, Default(true)),
        column(u"stockQuantity", &MedicinesTableData::stockQuantity, &MedicinesTableCompanion::stockQuantity,
            Default(qint64(0))),
        column(u"lowStockThreshold", &MedicinesTableData::lowStockThreshold,
            &MedicinesTableCompanion::lowStockThreshold),
        column(u"unit", &MedicinesTableData::unit, &MedicinesTableCompanion::unit),
        required(u"createdAt", &MedicinesTableData::createdAt, &MedicinesTableCompanion::createdAt,
            &MedicinesTableRequired::createdAt),
        required(u"updatedAt", &MedicinesTableData::updatedAt, &MedicinesTableCompanion::updatedAt,
            &MedicinesTableRequired::updatedAt),
        column(u"localOp", &MedicinesTableData::localOp, &MedicinesTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &MedicinesTableData::deviceId, &MedicinesTableCompanion::deviceId),
    };
    // Returns a reference to one shared list, so callers can keep it without copying.
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class MedicinesTableDescription : public TableOf<MedicinesTableDescription, MedicinesTableData,
                                      MedicinesTableCompanion, MedicinesTableColumns>
{
public:
    // With no database given the pointer is null, which lets code build a description for its
    // names and columns alone.
    explicit MedicinesTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &medicineName() const { return column(Columns::medicineName); }
    [[nodiscard]] const ColumnDescription &genericName() const { return column(Columns::genericName); }
    [[nodiscard]] const ColumnDescription &strength() const { return column(Columns::strength); }
    [[nodiscard]] const ColumnDescription &dosageForm() const { return column(Columns::dosageForm); }
    [[nodiscard]] const ColumnDescription &manufacturer() const { return column(Columns::manufacturer); }
    [[nodiscard]] const ColumnDescription &instructions() const { return column(Columns::instructions); }
    [[nodiscard]] const ColumnDescription &isActive() const { return column(Columns::isActive); }
    [[nodiscard]] const ColumnDescription &stockQuantity() const { return column(Columns::stockQuantity); }
    // Gives the column at position 10. The description says what the column is, while a medicine's
    // own threshold is in its row.
    [[nodiscard]] const ColumnDescription &lowStockThreshold() const
    {
        return column(Columns::lowStockThreshold);
    }
    [[nodiscard]] const ColumnDescription &unit() const { return column(Columns::unit); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
