/*
 * Defines the shape of doctors_table once for each use: a full row, the values an insert needs, a
 * partial write, and the column list that links them by member pointers. The list takes addresses
 * of members in the other three structs, so those must be complete before it. The description
 * class then hands the four parts to TableOf and finds columns by position. The namespace is
 * closed and reopened around the type information because Qt's macro specialises a template that
 * lies outside tovira.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct DoctorsTableData
{
    // Optional fields are the columns that may have no value; the plain ones always hold
    // something. A new field must also be fit for relocation by memory copy, so a type that keeps
    // a pointer into itself would break the declaration below.
    QString id;
    QString clinicId;
    QString fullName;
    std::optional<QString> specialization;
    std::optional<QString> qualification;
    std::optional<QString> phone;
    std::optional<QString> email;
    bool isActive;
    DateTime createdAt;
    DateTime updatedAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const DoctorsTableData &a, const DoctorsTableData &b);
};
// Takes the same column list as the row's operator==, since a Qt hash container needs equal rows
// to give equal hashes.
[[nodiscard]] size_t qHash(const DoctorsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::DoctorsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct DoctorsTableRequired
{
    // Five of the 12 columns are listed. The other seven are either optional in the row or, like
    // isActive and localOp, have a default in the column list. Required here is the wrapper
    // template; inside the companion the same name means this whole struct.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> fullName;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct DoctorsTableCompanion
{
    using Required = DoctorsTableRequired;
    // Slots hold the bare type even where the row field is optional: specialization is
    // Slot<QString> here and std::optional<QString> in the row. An absent slot is a separate state
    // from a value such as false or an empty string.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> fullName;
    Slot<QString> specialization;
    Slot<QString> qualification;
    Slot<QString> phone;
    Slot<QString> email;
    Slot<bool> isActive;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Has no matching row field, column position or entry in the column list, so it is not counted
    // among the 12 columns.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static DoctorsTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const DoctorsTableCompanion &a, const DoctorsTableCompanion &b);
};
// Hashes the result of toColumns, which is also what operator== compares, so the two must keep
// using the same source.
[[nodiscard]] size_t qHash(const DoctorsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct DoctorsTableColumns
{
    // Positions start at 0 and have no gaps, which makes Count equal the number of columns:
    // deviceId is 11, so Count is 12. A new column goes before Count and at the same place in the
    // declared list.
    enum Index : int {
        id,
        clinicId,
        fullName,
        specialization,
        qualification,
        phone,
        email,
        isActive,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // Each entry joins a column name to its row field and companion slot, and a required one also
    // to its insert field. The order must follow Index, because the accessors look columns up by
    // number. For example, isActive is the eighth entry and has position 7; its Default(true) is
    // why an insert need not name it.
    static constexpr auto declared = std::tuple {
        required(u"id", &DoctorsTableData::id, &DoctorsTableCompanion::id, &DoctorsTableRequired::id),
        required(u"clinicId", &DoctorsTableData::clinicId, &DoctorsTableCompanion::clinicId,
            &DoctorsTableRequired::clinicId),
        required(u"fullName", &DoctorsTableData::fullName, &DoctorsTableCompanion::fullName,
            &DoctorsTableRequired::fullName),
        column(u"specialization", &DoctorsTableData::specialization, &DoctorsTableCompanion::specialization),
        column(u"qualification", &DoctorsTableData::qualification, &DoctorsTableCompanion::qualification),
        column(u"phone", &DoctorsTableData::phone, &DoctorsTableCompanion::phone),
        column(u"email", &DoctorsTableData::email, &DoctorsTableCompanion::email),
        column(u"isActive", &DoctorsTableData::isActive, &DoctorsTableCompanion::isActive, Default(true)),
        required(u"createdAt", &DoctorsTableData::createdAt, &DoctorsTableCompanion::createdAt,
            &DoctorsTableRequired::createdAt),
        required(u"updatedAt", &DoctorsTableData::updatedAt, &DoctorsTableCompanion::updatedAt,
            &DoctorsTableRequired::updatedAt),
        column(u"localOp", &DoctorsTableData::localOp, &DoctorsTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &DoctorsTableData::deviceId, &DoctorsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class DoctorsTableDescription
    : public TableOf<DoctorsTableDescription, DoctorsTableData, DoctorsTableCompanion, DoctorsTableColumns>
{
public:
    // Both arguments may be left out, which gives a description with a null database and no alias.
    explicit DoctorsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &fullName() const { return column(Columns::fullName); }
    [[nodiscard]] const ColumnDescription &specialization() const { return column(Columns::specialization); }
    [[nodiscard]] const ColumnDescription &qualification() const { return column(Columns::qualification); }
    [[nodiscard]] const ColumnDescription &phone() const { return column(Columns::phone); }
    [[nodiscard]] const ColumnDescription &email() const { return column(Columns::email); }
    [[nodiscard]] const ColumnDescription &isActive() const { return column(Columns::isActive); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
