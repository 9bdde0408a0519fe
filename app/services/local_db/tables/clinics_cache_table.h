#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct ClinicsCacheTableData
{
    QString id;
    QString name;
    QString inviteCode;
    bool isActive;
    std::optional<DateTime> lastSuccessfulSyncAt;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const ClinicsCacheTableData &a, const ClinicsCacheTableData &b);
};
[[nodiscard]] size_t qHash(const ClinicsCacheTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::ClinicsCacheTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct ClinicsCacheTableRequired
{
    Required<QString> id;
    Required<QString> name;
    Required<QString> inviteCode;
};

/// The values to write to the table: one slot per column, each absent or present.
struct ClinicsCacheTableCompanion
{
    using Required = ClinicsCacheTableRequired;
    Slot<QString> id;
    Slot<QString> name;
    Slot<QString> inviteCode;
    Slot<bool> isActive;
    Slot<DateTime> lastSuccessfulSyncAt;
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static ClinicsCacheTableCompanion insert(Required required);
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ClinicsCacheTableCompanion &a, const ClinicsCacheTableCompanion &b);
};
[[nodiscard]] size_t qHash(const ClinicsCacheTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct ClinicsCacheTableColumns
{
    enum Index : int {
        id,
        name,
        inviteCode,
        isActive,
        lastSuccessfulSyncAt,
        Count,
    };
    static constexpr auto declared = std::tuple {
        required(u"id", &ClinicsCacheTableData::id, &ClinicsCacheTableCompanion::id,
            &ClinicsCacheTableRequired::id),
        required(u"name", &ClinicsCacheTableData::name, &ClinicsCacheTableCompanion::name,
            &ClinicsCacheTableRequired::name),
        required(u"inviteCode", &ClinicsCacheTableData::inviteCode, &ClinicsCacheTableCompanion::inviteCode,
            &ClinicsCacheTableRequired::inviteCode),
        column(u"isActive", &ClinicsCacheTableData::isActive, &ClinicsCacheTableCompanion::isActive,
            Default(true)),
        column(u"lastSuccessfulSyncAt", &ClinicsCacheTableData::lastSuccessfulSyncAt,
            &ClinicsCacheTableCompanion::lastSuccessfulSyncAt),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class ClinicsCacheTableDescription : public TableOf<ClinicsCacheTableDescription, ClinicsCacheTableData,
                                         ClinicsCacheTableCompanion, ClinicsCacheTableColumns>
{
public:
    explicit ClinicsCacheTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &name() const { return column(Columns::name); }
    [[nodiscard]] const ColumnDescription &inviteCode() const { return column(Columns::inviteCode); }
    [[nodiscard]] const ColumnDescription &isActive() const { return column(Columns::isActive); }
    [[nodiscard]] const ColumnDescription &lastSuccessfulSyncAt() const
    {
        return column(Columns::lastSuccessfulSyncAt);
    }
};

} // namespace tovira
