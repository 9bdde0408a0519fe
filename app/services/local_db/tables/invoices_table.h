/*
 * Models invoices_table as a row type, a set of mandatory insert values, a companion for partial
 * writes and a column list that maps between them. New records begin at insert, which fills the
 * required slots; toColumns then prepares the companion for writing, and fromValues rebuilds a row
 * when reading. Both paths rely on the order of the column list, so a new column needs matching
 * changes in the structs, in Index and in the list. TableOf receives all the types from the
 * description class, which adds the named accessors.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct InvoicesTableData
{
    // Fields are in the same order as Index. Any new type here must survive being moved by a plain
    // byte copy, as the type information below promises to Qt.
    QString id;
    QString clinicId;
    // Optional, unlike id, so an invoice can exist without a number and this field cannot be
    // relied on to identify a row.
    std::optional<QString> invoiceNumber;
    QString patientId;
    std::optional<QString> visitId;
    DateTime issuedAt;
    // A stored value with a declared default of 0.0; the row does not work it out from the
    // invoice's items.
    double totalAmount;
    QString status;
    std::optional<QString> notes;
    std::optional<QString> diagnosis;
    std::optional<QString> createdBy;
    DateTime updatedAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const InvoicesTableData &a, const InvoicesTableData &b);
};
// Must agree with the row's operator==, so both are given the same column list; otherwise equal
// rows could be missed in a hash lookup.
[[nodiscard]] size_t qHash(const InvoicesTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::InvoicesTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct InvoicesTableRequired
{
    // Five of the 14 columns must be given. TotalAmount, status and localOp have declared
    // defaults, and the other six are optional in the row. A missing invoiceNumber or visitId
    // therefore does not stop an insert.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> patientId;
    Required<DateTime> issuedAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct InvoicesTableCompanion
{
    using Required = InvoicesTableRequired;
    // Each slot records whether it was set, so one type serves both for full inserts and for
    // changes to a few columns. A companion not made by insert need not have the required slots
    // present.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> invoiceNumber;
    Slot<QString> patientId;
    Slot<QString> visitId;
    Slot<DateTime> issuedAt;
    Slot<double> totalAmount;
    Slot<QString> status;
    Slot<QString> notes;
    Slot<QString> diagnosis;
    Slot<QString> createdBy;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Lies outside the 14 declared columns, so it has no position in Index and no counterpart in
    // the row.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static InvoicesTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const InvoicesTableCompanion &a, const InvoicesTableCompanion &b);
};
// Follows the companion's operator== by working on toColumns, so any change to how that method
// picks values reaches both.
[[nodiscard]] size_t qHash(const InvoicesTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct InvoicesTableColumns
{
    // Implicit numbering runs from 0 to 13, which puts Count at 14. Count must stay last, since it
    // is a total and not a column.
    enum Index : int {
        id,
        clinicId,
        invoiceNumber,
        patientId,
        visitId,
        issuedAt,
        totalAmount,
        status,
        notes,
        diagnosis,
        createdBy,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // Order matters more than names here, because lookups go by position: status is the eighth
    // entry and is found through the number 7. Its default is the text "pending", so a companion
    // fresh from insert has no status slot set. The entries for optional fields, such as notes,
    // carry neither a default nor an insert field. Being constexpr, the list needs no set-up at
    // run time and is ready for specs to read.
    static constexpr auto declared = std::tuple {
        required(u"id", &InvoicesTableData::id, &InvoicesTableCompanion::id, &InvoicesTableRequired::id),
        required(u"clinicId", &InvoicesTableData::clinicId, &InvoicesTableCompanion::clinicId,
            &InvoicesTableRequired::clinicId),
        column(u"invoiceNumber", &InvoicesTableData::invoiceNumber, &InvoicesTableCompanion::invoiceNumber),
        required(u"patientId", &InvoicesTableData::patientId, &InvoicesTableCompanion::patientId,
            &InvoicesTableRequired::patientId),
        column(u"visitId", &InvoicesTableData::visitId, &InvoicesTableCompanion::visitId),
        required(u"issuedAt", &InvoicesTableData::issuedAt, &InvoicesTableCompanion::issuedAt,
            &InvoicesTableRequired::issuedAt),
        column(u"totalAmount", &InvoicesTableData::totalAmount, &InvoicesTableCompanion::totalAmount,
            Default(0.0)),
        column(u"status", &InvoicesTableData::status, &InvoicesTableCompanion::status, Default(u"pending")),
        column(u"notes", &InvoicesTableData::notes, &InvoicesTableCompanion::notes),
        column(u"diagnosis", &InvoicesTableData::diagnosis, &InvoicesTableCompanion::diagnosis),
        column(u"createdBy", &InvoicesTableData::createdBy, &InvoicesTableCompanion::createdBy),
        required(u"updatedAt", &InvoicesTableData::updatedAt, &InvoicesTableCompanion::updatedAt,
            &InvoicesTableRequired::updatedAt),
        column(u"localOp", &InvoicesTableData::localOp, &InvoicesTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &InvoicesTableData::deviceId, &InvoicesTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class InvoicesTableDescription : public TableOf<InvoicesTableDescription, InvoicesTableData,
                                     InvoicesTableCompanion, InvoicesTableColumns>
{
public:
    // Marked explicit so that a bare database pointer is not silently converted into a table
    // description.
    explicit InvoicesTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // Each accessor passes its own position to column, so it returns the right column only while
    // Index and the declared list agree.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &invoiceNumber() const { return column(Columns::invoiceNumber); }
    [[nodiscard]] const ColumnDescription &patientId() const { return column(Columns::patientId); }
    [[nodiscard]] const ColumnDescription &visitId() const { return column(Columns::visitId); }
    [[nodiscard]] const ColumnDescription &issuedAt() const { return column(Columns::issuedAt); }
    [[nodiscard]] const ColumnDescription &totalAmount() const { return column(Columns::totalAmount); }
    [[nodiscard]] const ColumnDescription &status() const { return column(Columns::status); }
    [[nodiscard]] const ColumnDescription &notes() const { return column(Columns::notes); }
    [[nodiscard]] const ColumnDescription &diagnosis() const { return column(Columns::diagnosis); }
    [[nodiscard]] const ColumnDescription &createdBy() const { return column(Columns::createdBy); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
