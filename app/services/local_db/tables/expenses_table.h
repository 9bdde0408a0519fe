/*
 * Describes expenses_table in four linked parts: the row as read, the mandatory insert values, the
 * slots of a partial write and the ordered column list. A caller starts a new record with insert,
 * sets further slots as needed, and toColumns turns the result into column values. In the other
 * direction fromValues builds a row from values in the same order. The table description passes
 * all of this to TableOf and adds one named accessor for each column.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct ExpensesTableData
{
    // The order matches the column positions. Relocation by memory copy is declared for this
    // struct further down, so any field added must stay valid when its bytes are moved to a new
    // address.
    QString id;
    QString clinicId;
    QString category;
    // Not optional, so a row always has a number here; the column list gives 0.0 as the default.
    double amount;
    DateTime expenseDate;
    std::optional<QString> description;
    std::optional<QString> paymentMethod;
    std::optional<QString> recordedBy;
    DateTime createdAt;
    DateTime updatedAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const ExpensesTableData &a, const ExpensesTableData &b);
};
// Rows that compare equal must hash equal for Qt's hash containers, so this works from the same
// column list as operator==.
[[nodiscard]] size_t qHash(const ExpensesTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::ExpensesTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct ExpensesTableRequired
{
    // Holds six of the 12 columns. The amount is not among them because it has a declared default,
    // so an insert that should record a sum must set the companion's amount slot afterwards.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> category;
    Required<DateTime> expenseDate;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct ExpensesTableCompanion
{
    using Required = ExpensesTableRequired;
    // Presence is tracked for each slot, so an amount set to 0.0 is distinct from an amount that
    // was left absent. Optional row fields such as description appear here with their bare type.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> category;
    Slot<double> amount;
    Slot<DateTime> expenseDate;
    Slot<QString> description;
    Slot<QString> paymentMethod;
    Slot<QString> recordedBy;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Stands apart from the declared columns: the row struct, Index and the column list have no
    // entry for it.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static ExpensesTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ExpensesTableCompanion &a, const ExpensesTableCompanion &b);
};
// Depends on toColumns, as the companion's operator== does; basing only one of them on the slots
// could give equal companions different hashes.
[[nodiscard]] size_t qHash(const ExpensesTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct ExpensesTableColumns
{
    // Used as indexes by the accessors of the description class. The implicit numbering makes
    // amount 3 and deviceId 11, and leaves Count at 12; giving an enumerator an explicit value
    // could break that count.
    enum Index : int {
        id,
        clinicId,
        category,
        amount,
        expenseDate,
        description,
        paymentMethod,
        recordedBy,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // The single source for column names, member links and defaults. An entry moved without the
    // same move in Index would make an accessor return another column: with amount and expenseDate
    // swapped here alone, amount() would still ask for position 3 and find expenseDate. The member
    // pointers are checked by the compiler, but the name strings are not.
    static constexpr auto declared = std::tuple {
        required(u"id", &ExpensesTableData::id, &ExpensesTableCompanion::id, &ExpensesTableRequired::id),
        required(u"clinicId", &ExpensesTableData::clinicId, &ExpensesTableCompanion::clinicId,
            &ExpensesTableRequired::clinicId),
        required(u"category", &ExpensesTableData::category, &ExpensesTableCompanion::category,
            &ExpensesTableRequired::category),
        column(u"amount", &ExpensesTableData::amount, &ExpensesTableCompanion::amount, Default(0.0)),
        required(u"expenseDate", &ExpensesTableData::expenseDate, &ExpensesTableCompanion::expenseDate,
            &ExpensesTableRequired::expenseDate),
        column(u"description", &ExpensesTableData::description, &ExpensesTableCompanion::description),
        column(u"paymentMethod", &ExpensesTableData::paymentMethod, &ExpensesTableCompanion::paymentMethod),
        column(u"recordedBy", &ExpensesTableData::recordedBy, &ExpensesTableCompanion::recordedBy),
        required(u"createdAt", &ExpensesTableData::createdAt, &ExpensesTableCompanion::createdAt,
            &ExpensesTableRequired::createdAt),
        required(u"updatedAt", &ExpensesTableData::updatedAt, &ExpensesTableCompanion::updatedAt,
            &ExpensesTableRequired::updatedAt),
        column(u"localOp", &ExpensesTableData::localOp, &ExpensesTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &ExpensesTableData::deviceId, &ExpensesTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class ExpensesTableDescription : public TableOf<ExpensesTableDescription, ExpensesTableData,
                                     ExpensesTableCompanion, ExpensesTableColumns>
{
public:
    // Without arguments the description has no database and no alias, so it can be created before
    // either is known.
    explicit ExpensesTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &category() const { return column(Columns::category); }
    [[nodiscard]] const ColumnDescription &amount() const { return column(Columns::amount); }
    [[nodiscard]] const ColumnDescription &expenseDate() const { return column(Columns::expenseDate); }
    [[nodiscard]] const ColumnDescription &description() const { return column(Columns::description); }
    [[nodiscard]] const ColumnDescription &paymentMethod() const { return column(Columns::paymentMethod); }
    [[nodiscard]] const ColumnDescription &recordedBy() const { return column(Columns::recordedBy); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
