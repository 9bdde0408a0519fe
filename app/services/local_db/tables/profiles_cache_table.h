/*
 * Declares the cached profile table: the row, the values an insert must supply, the write slots
 * and the column order. Three flags are left out of the required values and get their defaults
 * from the tuple `declared`, which also links the members of the other structs. The description
 * class builds on that order to look up columns and to read rows.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct ProfilesCacheTableData
{
    QString id;
    QString fullName;
    QString email;
    // The one optional field of the row; the others hold a value whenever a row has been read.
    std::optional<QString> phone;
    QString role;
    // The three flags are plain bool, so a row cannot tell a default from a value that was set
    // explicitly.
    bool isActive;
    bool darkMode;
    bool notificationsEnabled;
    // Stands near the end, at position 8, whereas the prescription tables have it at position 1.
    QString clinicId;
    DateTime cachedAt;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const ProfilesCacheTableData &a, const ProfilesCacheTableData &b);
};
// The seed defaults to 0 so the function can also be called directly with a row alone.
[[nodiscard]] size_t qHash(const ProfilesCacheTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::ProfilesCacheTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct ProfilesCacheTableRequired
{
    // Six of the 10 columns are required. The missing ones are phone, which may be empty, and the
    // three flags, which have defaults.
    Required<QString> id;
    Required<QString> fullName;
    Required<QString> email;
    Required<QString> role;
    Required<QString> clinicId;
    // The caller supplies the time; no default is declared for it, so an insert cannot be made
    // without one.
    Required<DateTime> cachedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct ProfilesCacheTableCompanion
{
    using Required = ProfilesCacheTableRequired;
    Slot<QString> id;
    Slot<QString> fullName;
    Slot<QString> email;
    Slot<QString> phone;
    Slot<QString> role;
    // Absent after insert, which leaves the column to its declared default of true. Set it for a
    // profile that is inactive, since leaving it out does not mean false.
    Slot<bool> isActive;
    Slot<bool> darkMode;
    Slot<bool> notificationsEnabled;
    Slot<QString> clinicId;
    Slot<DateTime> cachedAt;
    // Not part of `declared` or of the row, so it has no position and fromValues does not return
    // it.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static ProfilesCacheTableCompanion insert(Required required);
    // Yields the present slots as column values; a flag left absent is therefore not the same as
    // one set to its default.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const ProfilesCacheTableCompanion &a, const ProfilesCacheTableCompanion &b);
};
[[nodiscard]] size_t qHash(const ProfilesCacheTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct ProfilesCacheTableColumns
{
    // The enumerators convert to int without a cast and stay inside this struct, so id or role
    // here does not clash with other tables. The last position is cachedAt at 9, which makes Count
    // 10.
    enum Index : int {
        id,
        fullName,
        email,
        phone,
        role,
        isActive,
        darkMode,
        notificationsEnabled,
        clinicId,
        cachedAt,
        Count,
    };
    // The defaults sit beside their columns: isActive and notificationsEnabled are true, darkMode
    // is false. An insert that names only the required values thus describes an active profile
    // with notifications on and dark mode off. Entries must keep the order of Index, above all
    // among the three neighbouring bool columns, where a swap would still compile.
    static constexpr auto declared = std::tuple {
        required(u"id", &ProfilesCacheTableData::id, &ProfilesCacheTableCompanion::id,
            &ProfilesCacheTableRequired::id),
        required(u"fullName", &ProfilesCacheTableData::fullName, &ProfilesCacheTableCompanion::fullName,
            &ProfilesCacheTableRequired::fullName),
        required(u"email", &ProfilesCacheTableData::email, &ProfilesCacheTableCompanion::email,
            &ProfilesCacheTableRequired::email),
        column(u"phone", &ProfilesCacheTableData::phone, &ProfilesCacheTableCompanion::phone),
        required(u"role", &ProfilesCacheTableData::role, &ProfilesCacheTableCompanion::role,
            &ProfilesCacheTableRequired::role),
        column(u"isActive", &ProfilesCacheTableData::isActive, &ProfilesCacheTableCompanion::isActive,
            Default(true)),
        column(u"darkMode", &ProfilesCacheTableData::darkMode, &ProfilesCacheTableCompanion::darkMode,
            Default(false)),
        column(u"notificationsEnabled", &ProfilesCacheTableData::notificationsEnabled,
            &ProfilesCacheTableCompanion::notificationsEnabled, Default(true)),
        required(u"clinicId", &ProfilesCacheTableData::clinicId, &ProfilesCacheTableCompanion::clinicId,
            &ProfilesCacheTableRequired::clinicId),
        required(u"cachedAt", &ProfilesCacheTableData::cachedAt, &ProfilesCacheTableCompanion::cachedAt,
            &ProfilesCacheTableRequired::cachedAt),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class ProfilesCacheTableDescription : public TableOf<ProfilesCacheTableDescription, ProfilesCacheTableData,
                                          ProfilesCacheTableCompanion, ProfilesCacheTableColumns>
{
public:
    // The alias is optional and is moved into the base by the definition; pass one to refer to the
    // table under another name.
    explicit ProfilesCacheTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // Returns a reference to a description reached through the base class, so do not assume it
    // outlives this object.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &fullName() const { return column(Columns::fullName); }
    [[nodiscard]] const ColumnDescription &email() const { return column(Columns::email); }
    [[nodiscard]] const ColumnDescription &phone() const { return column(Columns::phone); }
    [[nodiscard]] const ColumnDescription &role() const { return column(Columns::role); }
    [[nodiscard]] const ColumnDescription &isActive() const { return column(Columns::isActive); }
    [[nodiscard]] const ColumnDescription &darkMode() const { return column(Columns::darkMode); }
    [[nodiscard]] const ColumnDescription &notificationsEnabled() const
    {
        return column(Columns::notificationsEnabled);
    }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &cachedAt() const { return column(Columns::cachedAt); }
};

} // namespace tovira
