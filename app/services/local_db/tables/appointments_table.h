/*
 * Describes the appointments table once, in a tuple that ties each column name to its field in the
 * row, its slot in the companion and, for a required column, its field in the insert values. A
 * read goes through fromValues() and yields a row. A write starts from a companion, either filled
 * slot by slot or made by insert(), and toColumns() turns it into column values. The enum gives
 * the same columns as positions, by which the description finds them.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct AppointmentsTableData
{
    QString id;
    QString clinicId;
    QString patientId;
    DateTime scheduledAt;
    QString status;
    // Optional because the column is declared with neither required nor a default, so a row may
    // have no value for it. The same holds for notes, doctorName and deviceId.
    std::optional<QString> reason;
    std::optional<QString> notes;
    std::optional<QString> doctorName;
    DateTime createdAt;
    DateTime updatedAt;
    // A row counts as pending while this differs from "none", the declared default: that is the
    // condition of the table's partial index.
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const AppointmentsTableData &a, const AppointmentsTableData &b);
};
// Hashes over the same declared columns that operator== compares, so equal rows hash alike.
[[nodiscard]] size_t qHash(const AppointmentsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::AppointmentsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct AppointmentsTableRequired
{
    // Six of the twelve columns are asked for. Of the others, status and localOp have defaults and
    // the remaining four may be without a value.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> patientId;
    Required<DateTime> scheduledAt;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct AppointmentsTableCompanion
{
    using Required = AppointmentsTableRequired;
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> patientId;
    Slot<DateTime> scheduledAt;
    Slot<QString> status;
    Slot<QString> reason;
    Slot<QString> notes;
    Slot<QString> doctorName;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Has no field in the row, no position in the enum and no entry in the declared tuple; the
    // name is SQLite's own for a row's integer key.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static AppointmentsTableCompanion insert(Required required);
    // An absent slot adds no column. A companion from insert() gives its six required columns;
    // with reason set as well it gives seven.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const AppointmentsTableCompanion &a, const AppointmentsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const AppointmentsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct AppointmentsTableColumns
{
    // The order must match the declared tuple and the values given to fromValues(). Putting a
    // column in the middle of just one of them would make every later position point to the wrong
    // column.
    enum Index : int {
        id,
        clinicId,
        patientId,
        scheduledAt,
        status,
        reason,
        notes,
        doctorName,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        // Stays last so that its value is the number of columns: positions run from 0 to 11, and
        // this is 12.
        Count,
    };
    // It takes pointers to members of the row, the companion and the required values, so those
    // three types must be complete above this point. Names are in camel case here, while the index
    // statements write the columns as clinic_id and scheduled_at.
    static constexpr auto declared = std::tuple {
        required(u"id", &AppointmentsTableData::id, &AppointmentsTableCompanion::id,
            &AppointmentsTableRequired::id),
        required(u"clinicId", &AppointmentsTableData::clinicId, &AppointmentsTableCompanion::clinicId,
            &AppointmentsTableRequired::clinicId),
        required(u"patientId", &AppointmentsTableData::patientId, &AppointmentsTableCompanion::patientId,
            &AppointmentsTableRequired::patientId),
        required(u"scheduledAt", &AppointmentsTableData::scheduledAt,
            &AppointmentsTableCompanion::scheduledAt, &AppointmentsTableRequired::scheduledAt),
        column(u"status", &AppointmentsTableData::status, &AppointmentsTableCompanion::status,
            Default(u"scheduled")),
        column(u"reason", &AppointmentsTableData::reason, &AppointmentsTableCompanion::reason),
        column(u"notes", &AppointmentsTableData::notes, &AppointmentsTableCompanion::notes),
        column(u"doctorName", &AppointmentsTableData::doctorName, &AppointmentsTableCompanion::doctorName),
        required(u"createdAt", &AppointmentsTableData::createdAt, &AppointmentsTableCompanion::createdAt,
            &AppointmentsTableRequired::createdAt),
        required(u"updatedAt", &AppointmentsTableData::updatedAt, &AppointmentsTableCompanion::updatedAt,
            &AppointmentsTableRequired::updatedAt),
        column(u"localOp", &AppointmentsTableData::localOp, &AppointmentsTableCompanion::localOp,
            Default(u"none")),
        column(u"deviceId", &AppointmentsTableData::deviceId, &AppointmentsTableCompanion::deviceId),
    };
    // The run-time list made from the tuple; all callers share one list.
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class AppointmentsTableDescription : public TableOf<AppointmentsTableDescription, AppointmentsTableData,
                                         AppointmentsTableCompanion, AppointmentsTableColumns>
{
public:
    // AppDatabaseTables passes itself and leaves out the alias for the description it keeps.
    explicit AppointmentsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // Each accessor looks its column up by enum position, so scheduledAt() asks for column 3 and
    // deviceId() for column 11.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &patientId() const { return column(Columns::patientId); }
    [[nodiscard]] const ColumnDescription &scheduledAt() const { return column(Columns::scheduledAt); }
    [[nodiscard]] const ColumnDescription &status() const { return column(Columns::status); }
    [[nodiscard]] const ColumnDescription &reason() const { return column(Columns::reason); }
    [[nodiscard]] const ColumnDescription &notes() const { return column(Columns::notes); }
    [[nodiscard]] const ColumnDescription &doctorName() const { return column(Columns::doctorName); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
