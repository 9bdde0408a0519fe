/*
 * Sets out the columns of invoice_items_table and the types that carry them. The row type holds a
 * complete record, the required type lists what an insert cannot do without, and the companion
 * holds any subset of values to write. The column list binds these three together with member
 * pointers, which is why it comes after them. The description class passes the types to TableOf
 * and offers each column by name.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct InvoiceItemsTableData
{
    // Row fields follow the column order. Since Qt is told it may relocate rows by copying bytes,
    // a field that stores its own address must not be added.
    QString id;
    QString clinicId;
    QString invoiceId;
    QString itemName;
    std::optional<QString> category;
    // Quantity and unit price are stored separately, and the row has no field for their product.
    qint64 quantity;
    double unitPrice;
    DateTime createdAt;
    // May be empty, so code that orders items by this field has to decide where rows without a
    // value go.
    std::optional<qint64> lineSeq;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const InvoiceItemsTableData &a, const InvoiceItemsTableData &b);
};
[[nodiscard]] size_t qHash(const InvoiceItemsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::InvoiceItemsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct InvoiceItemsTableRequired
{
    // Covers five of the 11 columns. Quantity, unitPrice and localOp have declared defaults
    // instead, and category, lineSeq and deviceId are optional in the row.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> invoiceId;
    Required<QString> itemName;
    Required<DateTime> createdAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct InvoiceItemsTableCompanion
{
    using Required = InvoiceItemsTableRequired;
    // After insert only the five required slots are present, and the rest can be assigned one by
    // one. A quantity slot set to 0 is present, which differs from leaving it absent.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> invoiceId;
    Slot<QString> itemName;
    Slot<QString> category;
    Slot<qint64> quantity;
    Slot<double> unitPrice;
    Slot<DateTime> createdAt;
    Slot<qint64> lineSeq;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // An extra slot beyond the 11 columns, with no entry in the column list and no field in the
    // row.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static InvoiceItemsTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const InvoiceItemsTableCompanion &a, const InvoiceItemsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const InvoiceItemsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct InvoiceItemsTableColumns
{
    // The numbers run from 0 for id to 10 for deviceId, so Count is 11. They serve as lookup
    // positions, so inserting a column in the middle shifts those after it and needs the same
    // change in the declared list.
    enum Index : int {
        id,
        clinicId,
        invoiceId,
        itemName,
        category,
        quantity,
        unitPrice,
        createdAt,
        lineSeq,
        localOp,
        deviceId,
        Count,
    };
    // Entries must stand in Index order: quantity is the sixth entry and its position is 5. Its
    // default is written as qint64(1) so that the value has the type of the field, where a bare 1
    // would be an int. Required entries take a fourth argument, the matching insert field, while
    // the others may take a default in its place.
    static constexpr auto declared = std::tuple {
        required(u"id", &InvoiceItemsTableData::id, &InvoiceItemsTableCompanion::id,
            &InvoiceItemsTableRequired::id),
        required(u"clinicId", &InvoiceItemsTableData::clinicId, &InvoiceItemsTableCompanion::clinicId,
            &InvoiceItemsTableRequired::clinicId),
        required(u"invoiceId", &InvoiceItemsTableData::invoiceId, &InvoiceItemsTableCompanion::invoiceId,
            &InvoiceItemsTableRequired::invoiceId),
        required(u"itemName", &InvoiceItemsTableData::itemName, &InvoiceItemsTableCompanion::itemName,
            &InvoiceItemsTableRequired::itemName),
        column(u"category", &InvoiceItemsTableData::category, &InvoiceItemsTableCompanion::category),
        column(u"quantity", &InvoiceItemsTableData::quantity, &InvoiceItemsTableCompanion::quantity,
            Default(qint64(1))),
        column(u"unitPrice", &InvoiceItemsTableData::unitPrice, &InvoiceItemsTableCompanion::unitPrice,
            Default(0.0)),
        required(u"createdAt", &InvoiceItemsTableData::createdAt, &InvoiceItemsTableCompanion::createdAt,
            &InvoiceItemsTableRequired::createdAt),
        column(u"lineSeq", &InvoiceItemsTableData::lineSeq, &InvoiceItemsTableCompanion::lineSeq),
        column(u"localOp", &InvoiceItemsTableData::localOp, &InvoiceItemsTableCompanion::localOp,
            Default(u"none")),
        column(u"deviceId", &InvoiceItemsTableData::deviceId, &InvoiceItemsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class InvoiceItemsTableDescription : public TableOf<InvoiceItemsTableDescription, InvoiceItemsTableData,
                                         InvoiceItemsTableCompanion, InvoiceItemsTableColumns>
{
public:
    // The alias is taken by value and moved on to the base; std::nullopt means that none was
    // given.
    explicit InvoiceItemsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // The accessors share names with the enumerators but do not clash, because the positions are
    // reached through Columns.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &invoiceId() const { return column(Columns::invoiceId); }
    [[nodiscard]] const ColumnDescription &itemName() const { return column(Columns::itemName); }
    [[nodiscard]] const ColumnDescription &category() const { return column(Columns::category); }
    [[nodiscard]] const ColumnDescription &quantity() const { return column(Columns::quantity); }
    [[nodiscard]] const ColumnDescription &unitPrice() const { return column(Columns::unitPrice); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &lineSeq() const { return column(Columns::lineSeq); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
