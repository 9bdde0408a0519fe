#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct SyncConflictsTableData
{
    QString id;
    QString entityTable;
    QString entityId;
    QString localSnapshotJson;
    QString remoteSnapshotJson;
    DateTime resolvedAt;
    QString resolution;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const SyncConflictsTableData &a, const SyncConflictsTableData &b);
};
[[nodiscard]] size_t qHash(const SyncConflictsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::SyncConflictsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct SyncConflictsTableRequired
{
    Required<QString> id;
    Required<QString> entityTable;
    Required<QString> entityId;
    Required<QString> localSnapshotJson;
    Required<QString> remoteSnapshotJson;
    Required<DateTime> resolvedAt;
    Required<QString> resolution;
};

/// The values to write to the table: one slot per column, each absent or present.
struct SyncConflictsTableCompanion
{
    using Required = SyncConflictsTableRequired;
    Slot<QString> id;
    Slot<QString> entityTable;
    Slot<QString> entityId;
    Slot<QString> localSnapshotJson;
    Slot<QString> remoteSnapshotJson;
    Slot<DateTime> resolvedAt;
    Slot<QString> resolution;
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static SyncConflictsTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const SyncConflictsTableCompanion &a, const SyncConflictsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const SyncConflictsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct SyncConflictsTableColumns
{
    enum Index : int {
        id,
        entityTable,
        entityId,
        localSnapshotJson,
        remoteSnapshotJson,
        resolvedAt,
        resolution,
        Count,
    };
    static constexpr auto declared = std::tuple {
        required(u"id", &SyncConflictsTableData::id, &SyncConflictsTableCompanion::id,
            &SyncConflictsTableRequired::id),
        required(u"entityTable", &SyncConflictsTableData::entityTable,
            &SyncConflictsTableCompanion::entityTable, &SyncConflictsTableRequired::entityTable),
        required(u"entityId", &SyncConflictsTableData::entityId, &SyncConflictsTableCompanion::entityId,
            &SyncConflictsTableRequired::entityId),
        required(u"localSnapshotJson", &SyncConflictsTableData::localSnapshotJson,
            &SyncConflictsTableCompanion::localSnapshotJson, &SyncConflictsTableRequired::localSnapshotJson),
        required(u"remoteSnapshotJson", &SyncConflictsTableData::remoteSnapshotJson,
            &SyncConflictsTableCompanion::remoteSnapshotJson,
            &SyncConflictsTableRequired::remoteSnapshotJson),
        required(u"resolvedAt", &SyncConflictsTableData::resolvedAt, &SyncConflictsTableCompanion::resolvedAt,
            &SyncConflictsTableRequired::resolvedAt),
        required(u"resolution", &SyncConflictsTableData::resolution, &SyncConflictsTableCompanion::resolution,
            &SyncConflictsTableRequired::resolution),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class SyncConflictsTableDescription : public TableOf<SyncConflictsTableDescription, SyncConflictsTableData,
                                          SyncConflictsTableCompanion, SyncConflictsTableColumns>
{
public:
    explicit SyncConflictsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &entityTable() const { return column(Columns::entityTable); }
    [[nodiscard]] const ColumnDescription &entityId() const { return column(Columns::entityId); }
    [[nodiscard]] const ColumnDescription &localSnapshotJson() const
    {
        return column(Columns::localSnapshotJson);
    }
    [[nodiscard]] const ColumnDescription &remoteSnapshotJson() const
    {
        return column(Columns::remoteSnapshotJson);
    }
    [[nodiscard]] const ColumnDescription &resolvedAt() const { return column(Columns::resolvedAt); }
    [[nodiscard]] const ColumnDescription &resolution() const { return column(Columns::resolution); }
};

} // namespace tovira
