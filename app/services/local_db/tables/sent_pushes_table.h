#pragma once

#include "services/local_db/sql/table_columns.h"

// What the pushes of a synchronised row sent since its last answer, one row each, until an
// answer is written back into the row: the backend may hold any of them, and its echo must be
// known for the device's own after a restart too. The backend's time of the answered one.
namespace tovira {

/// One immutable row of the table, fields in column order.
struct SentPushesTableData
{
    QString entityTable;
    QString entityId;
    QString sentColumns;
    QString sentContent;
    std::optional<DateTime> storedAt;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const SentPushesTableData &a, const SentPushesTableData &b);
};
[[nodiscard]] size_t qHash(const SentPushesTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::SentPushesTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct SentPushesTableRequired
{
    Required<QString> entityTable;
    Required<QString> entityId;
    Required<QString> sentColumns;
    Required<QString> sentContent;
};

/// The values to write to the table: one slot per column, each absent or present.
struct SentPushesTableCompanion
{
    using Required = SentPushesTableRequired;
    Slot<QString> entityTable;
    Slot<QString> entityId;
    Slot<QString> sentColumns;
    Slot<QString> sentContent;
    Slot<DateTime> storedAt;
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static SentPushesTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const SentPushesTableCompanion &a, const SentPushesTableCompanion &b);
};
[[nodiscard]] size_t qHash(const SentPushesTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct SentPushesTableColumns
{
    enum Index : int {
        entityTable,
        entityId,
        sentColumns,
        sentContent,
        storedAt,
        Count,
    };
    static constexpr auto declared = std::tuple {
        required(u"entityTable", &SentPushesTableData::entityTable, &SentPushesTableCompanion::entityTable,
            &SentPushesTableRequired::entityTable),
        required(u"entityId", &SentPushesTableData::entityId, &SentPushesTableCompanion::entityId,
            &SentPushesTableRequired::entityId),
        required(u"sentColumns", &SentPushesTableData::sentColumns, &SentPushesTableCompanion::sentColumns,
            &SentPushesTableRequired::sentColumns),
        required(u"sentContent", &SentPushesTableData::sentContent, &SentPushesTableCompanion::sentContent,
            &SentPushesTableRequired::sentContent),
        column(u"storedAt", &SentPushesTableData::storedAt, &SentPushesTableCompanion::storedAt),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class SentPushesTableDescription : public TableOf<SentPushesTableDescription, SentPushesTableData,
                                       SentPushesTableCompanion, SentPushesTableColumns>
{
public:
    explicit SentPushesTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &entityTable() const { return column(Columns::entityTable); }
    [[nodiscard]] const ColumnDescription &entityId() const { return column(Columns::entityId); }
    [[nodiscard]] const ColumnDescription &sentColumns() const { return column(Columns::sentColumns); }
    [[nodiscard]] const ColumnDescription &sentContent() const { return column(Columns::sentContent); }
    [[nodiscard]] const ColumnDescription &storedAt() const { return column(Columns::storedAt); }
};

} // namespace tovira
