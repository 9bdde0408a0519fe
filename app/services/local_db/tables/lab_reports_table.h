/*
 * Describes lab_reports_table in C++: a full row, the values an insert needs, a partial set of
 * writes, and the column list that ties them together. LabReportsTableColumns::declared pairs a
 * column name with its members in the row and the companion, and in the required struct where
 * there is one; the functions then work from that tuple. A write starts as
 * LabReportsTableRequired, becomes a companion and ends as column values. A read goes from
 * SqlValue entries through fromValues() to a LabReportsTableData. Index and the tuple must keep
 * the same order.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct LabReportsTableData
{
    QString id;
    QString clinicId;
    QString patientId;
    // Declared with neither required() nor a Default, so an insert may leave it out. The optional
    // lets a row say that there is no value.
    std::optional<QString> visitId;
    QString reportType;
    // Plain QString although an insert need not give it: the column is declared with
    // Default(u"pending"), which covers an absent slot.
    QString status;
    std::optional<QString> summary;
    std::optional<QString> filePath;
    std::optional<QString> fileName;
    std::optional<QString> localFilePath;
    std::optional<QString> uploadedBy;
    DateTime createdAt;
    DateTime updatedAt;
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    // Works from the declared tuple, as qHash() does, so a column added to the tuple enters both
    // and equal rows keep equal hashes.
    friend bool operator==(const LabReportsTableData &a, const LabReportsTableData &b);
};
// Stands in tovira so that QHash and QSet find it by argument-dependent lookup. The namespace
// closes after it because Q_DECLARE_TYPEINFO specialises a Qt template and must be used at global
// scope.
[[nodiscard]] size_t qHash(const LabReportsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::LabReportsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct LabReportsTableRequired
{
    // These six fields match the required() entries in the tuple below; the other nine columns are
    // optional in the row or have a Default. To make another column mandatory, add it here and
    // change its entry from column() to required().
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> patientId;
    Required<QString> reportType;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct LabReportsTableCompanion
{
    using Required = LabReportsTableRequired;
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> patientId;
    // A plain Slot<QString> although the row field is optional. An absent slot means that the
    // column is not part of this write, which is different from a row that holds no value.
    Slot<QString> visitId;
    Slot<QString> reportType;
    Slot<QString> status;
    Slot<QString> summary;
    Slot<QString> filePath;
    Slot<QString> fileName;
    Slot<QString> localFilePath;
    Slot<QString> uploadedBy;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Only the companion has a rowid: there is no entry for it in Index or the declared tuple and
    // no field in LabReportsTableData.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static LabReportsTableCompanion insert(Required required);
    // Companion equality and hashing both use this result, so a change to what it returns also
    // changes which companions count as equal.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const LabReportsTableCompanion &a, const LabReportsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const LabReportsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct LabReportsTableColumns
{
    enum Index : int {
        // Counting starts at 0, so status is 5, deviceId is 14 and Count is 15. A new column must
        // take the same place here and in the tuple, or the accessors below would describe its
        // neighbour.
        id,
        clinicId,
        patientId,
        visitId,
        reportType,
        status,
        summary,
        filePath,
        fileName,
        localFilePath,
        uploadedBy,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // Member pointers need the row, companion and required structs to be defined already, so this
    // struct must come after them. required() takes a third pointer, into the required struct;
    // column() has none and may end with a Default.
    static constexpr auto declared = std::tuple {
        required(
            u"id", &LabReportsTableData::id, &LabReportsTableCompanion::id, &LabReportsTableRequired::id),
        required(u"clinicId", &LabReportsTableData::clinicId, &LabReportsTableCompanion::clinicId,
            &LabReportsTableRequired::clinicId),
        required(u"patientId", &LabReportsTableData::patientId, &LabReportsTableCompanion::patientId,
            &LabReportsTableRequired::patientId),
        column(u"visitId", &LabReportsTableData::visitId, &LabReportsTableCompanion::visitId),
        required(u"reportType", &LabReportsTableData::reportType, &LabReportsTableCompanion::reportType,
            &LabReportsTableRequired::reportType),
        column(
            u"status", &LabReportsTableData::status, &LabReportsTableCompanion::status, Default(u"pending")),
        column(u"summary", &LabReportsTableData::summary, &LabReportsTableCompanion::summary),
        column(u"filePath", &LabReportsTableData::filePath, &LabReportsTableCompanion::filePath),
        column(u"fileName", &LabReportsTableData::fileName, &LabReportsTableCompanion::fileName),
        column(
            u"localFilePath", &LabReportsTableData::localFilePath, &LabReportsTableCompanion::localFilePath),
        column(u"uploadedBy", &LabReportsTableData::uploadedBy, &LabReportsTableCompanion::uploadedBy),
        required(u"createdAt", &LabReportsTableData::createdAt, &LabReportsTableCompanion::createdAt,
            &LabReportsTableRequired::createdAt),
        required(u"updatedAt", &LabReportsTableData::updatedAt, &LabReportsTableCompanion::updatedAt,
            &LabReportsTableRequired::updatedAt),
        column(
            u"localOp", &LabReportsTableData::localOp, &LabReportsTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &LabReportsTableData::deviceId, &LabReportsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class LabReportsTableDescription : public TableOf<LabReportsTableDescription, LabReportsTableData,
                                       LabReportsTableCompanion, LabReportsTableColumns>
{
public:
    // Both arguments have defaults, so a description can be made without a database. The explicit
    // keyword stops a bare pointer from converting into one.
    explicit LabReportsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &patientId() const { return column(Columns::patientId); }
    [[nodiscard]] const ColumnDescription &visitId() const { return column(Columns::visitId); }
    [[nodiscard]] const ColumnDescription &reportType() const { return column(Columns::reportType); }
    [[nodiscard]] const ColumnDescription &status() const { return column(Columns::status); }
    [[nodiscard]] const ColumnDescription &summary() const { return column(Columns::summary); }
    [[nodiscard]] const ColumnDescription &filePath() const { return column(Columns::filePath); }
    [[nodiscard]] const ColumnDescription &fileName() const { return column(Columns::fileName); }
    [[nodiscard]] const ColumnDescription &localFilePath() const { return column(Columns::localFilePath); }
    [[nodiscard]] const ColumnDescription &uploadedBy() const { return column(Columns::uploadedBy); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
