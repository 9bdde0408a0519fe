#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct SyncMetaTableData
{
    QString entityTable;
    std::optional<DateTime> lastPulledAt;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const SyncMetaTableData &a, const SyncMetaTableData &b);
};
[[nodiscard]] size_t qHash(const SyncMetaTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::SyncMetaTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct SyncMetaTableRequired
{
    Required<QString> entityTable;
};

/// The values to write to the table: one slot per column, each absent or present.
struct SyncMetaTableCompanion
{
    using Required = SyncMetaTableRequired;
    Slot<QString> entityTable;
    Slot<DateTime> lastPulledAt;
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static SyncMetaTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const SyncMetaTableCompanion &a, const SyncMetaTableCompanion &b);
};
[[nodiscard]] size_t qHash(const SyncMetaTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct SyncMetaTableColumns
{
    enum Index : int {
        entityTable,
        lastPulledAt,
        Count,
    };
    static constexpr auto declared = std::tuple {
        required(u"entityTable", &SyncMetaTableData::entityTable, &SyncMetaTableCompanion::entityTable,
            &SyncMetaTableRequired::entityTable),
        column(u"lastPulledAt", &SyncMetaTableData::lastPulledAt, &SyncMetaTableCompanion::lastPulledAt),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class SyncMetaTableDescription : public TableOf<SyncMetaTableDescription, SyncMetaTableData,
                                     SyncMetaTableCompanion, SyncMetaTableColumns>
{
public:
    explicit SyncMetaTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &entityTable() const { return column(Columns::entityTable); }
    [[nodiscard]] const ColumnDescription &lastPulledAt() const { return column(Columns::lastPulledAt); }
};

} // namespace tovira
