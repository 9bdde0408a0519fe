/*
 * Declares what the program needs to read, write and describe visits_table. A row struct holds
 * what was read, a companion holds what is to be written, and the Required struct makes an insert
 * name its mandatory values. The declared tuple ties a column name to its member in each of these,
 * and the description class uses the column positions to look columns up. A new column needs a row
 * field, a companion slot, an Index entry and a declared entry, plus a Required field if inserts
 * must carry it.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct VisitsTableData
{
    QString id;
    QString clinicId;
    QString patientId;
    // Optional fields in this struct belong to columns declared with column() and no default; test
    // for a value before reading one.
    std::optional<QString> doctorId;
    DateTime visitDate;
    std::optional<QString> chiefComplaint;
    std::optional<QString> symptoms;
    std::optional<QString> diagnosis;
    // The measurements from here to height are text, not numbers, so the row type enforces neither
    // a unit nor a numeric format. Parse them before doing arithmetic or ordering by size.
    std::optional<QString> bloodPressure;
    std::optional<QString> pulse;
    std::optional<QString> temperature;
    std::optional<QString> oxygenSaturation;
    std::optional<QString> weight;
    std::optional<QString> height;
    std::optional<QString> doctorNotes;
    // Unlike visitDate, this may be missing, so code that sorts or filters on it has to decide
    // where visits without a follow-up belong.
    std::optional<DateTime> followUpDate;
    std::optional<QString> visitType;
    std::optional<QString> createdBy;
    DateTime createdAt;
    DateTime updatedAt;
    // Not optional in a row, although an insert may leave it out: its declaration carries the
    // default text none.
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const VisitsTableData &a, const VisitsTableData &b);
};
// Lies in the namespace of the row type so that Qt's hashed containers find it by
// argument-dependent lookup. Rows that compare equal must give the same hash for the same seed.
[[nodiscard]] size_t qHash(const VisitsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::VisitsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct VisitsTableRequired
{
    // The fields here match the required() entries of declared one for one. The nullable columns
    // are missing because they may stay unset, and localOp is missing because it has a default.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> patientId;
    Required<DateTime> visitDate;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct VisitsTableCompanion
{
    using Required = VisitsTableRequired;
    // An absent slot differs from a present empty text: the first says nothing about the column,
    // the second is a value to write.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> patientId;
    Slot<QString> doctorId;
    Slot<DateTime> visitDate;
    Slot<QString> chiefComplaint;
    Slot<QString> symptoms;
    Slot<QString> diagnosis;
    Slot<QString> bloodPressure;
    Slot<QString> pulse;
    Slot<QString> temperature;
    Slot<QString> oxygenSaturation;
    Slot<QString> weight;
    Slot<QString> height;
    Slot<QString> doctorNotes;
    Slot<DateTime> followUpDate;
    Slot<QString> visitType;
    Slot<QString> createdBy;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // Has no counterpart in the row struct, in Index or in declared, so it is the one slot without
    // a declared column.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static VisitsTableCompanion insert(Required required);
    // Equality and qHash() of companions are built on this result, so a change in what it gives
    // also changes which companions count as equal.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const VisitsTableCompanion &a, const VisitsTableCompanion &b);
};
[[nodiscard]] size_t qHash(const VisitsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct VisitsTableColumns
{
    // The accessors of the description pass these numbers to column(), so the order must stay the
    // same as in declared and in the row. For example, doctorId is 3 and visitDate is 4; swapping
    // them in one place only would make an accessor return the other column.
    enum Index : int {
        id,
        clinicId,
        patientId,
        doctorId,
        visitDate,
        chiefComplaint,
        symptoms,
        diagnosis,
        bloodPressure,
        pulse,
        temperature,
        oxygenSaturation,
        weight,
        height,
        doctorNotes,
        followUpDate,
        visitType,
        createdBy,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        // Stands after the last column and so equals the number of columns: deviceId is 21, which
        // makes this 22. New columns go before it.
        Count,
    };
    // A required() entry names three members, in the row, the companion and the Required struct; a
    // column() entry names only the first two. The member pointers let the compiler reject a
    // misspelt field, but two fields of the same type can still be swapped unnoticed, so check
    // each name against its members.
    static constexpr auto declared = std::tuple {
        required(u"id", &VisitsTableData::id, &VisitsTableCompanion::id, &VisitsTableRequired::id),
        required(u"clinicId", &VisitsTableData::clinicId, &VisitsTableCompanion::clinicId,
            &VisitsTableRequired::clinicId),
        required(u"patientId", &VisitsTableData::patientId, &VisitsTableCompanion::patientId,
            &VisitsTableRequired::patientId),
        column(u"doctorId", &VisitsTableData::doctorId, &VisitsTableCompanion::doctorId),
        required(u"visitDate", &VisitsTableData::visitDate, &VisitsTableCompanion::visitDate,
            &VisitsTableRequired::visitDate),
        column(u"chiefComplaint", &VisitsTableData::chiefComplaint, &VisitsTableCompanion::chiefComplaint),
        column(u"symptoms", &VisitsTableData::symptoms, &VisitsTableCompanion::symptoms),
        column(u"diagnosis", &VisitsTableData::diagnosis, &VisitsTableCompanion::diagnosis),
        column(u"bloodPressure", &VisitsTableData::bloodPressure, &VisitsTableCompanion::bloodPressure),
        column(u"pulse", &VisitsTableData::pulse, &VisitsTableCompanion::pulse),
        column(u"temperature", &VisitsTableData::temperature, &VisitsTableCompanion::temperature),
        column(
            u"oxygenSaturation", &VisitsTableData::oxygenSaturation, &VisitsTableCompanion::oxygenSaturation),
        column(u"weight", &VisitsTableData::weight, &VisitsTableCompanion::weight),
        column(u"height", &VisitsTableData::height, &VisitsTableCompanion::height),
        column(u"doctorNotes", &VisitsTableData::doctorNotes, &VisitsTableCompanion::doctorNotes),
        column(u"followUpDate", &VisitsTableData::followUpDate, &VisitsTableCompanion::followUpDate),
        column(u"visitType", &VisitsTableData::visitType, &VisitsTableCompanion::visitType),
        column(u"createdBy", &VisitsTableData::createdBy, &VisitsTableCompanion::createdBy),
        required(u"createdAt", &VisitsTableData::createdAt, &VisitsTableCompanion::createdAt,
            &VisitsTableRequired::createdAt),
        required(u"updatedAt", &VisitsTableData::updatedAt, &VisitsTableCompanion::updatedAt,
            &VisitsTableRequired::updatedAt),
        column(u"localOp", &VisitsTableData::localOp, &VisitsTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &VisitsTableData::deviceId, &VisitsTableCompanion::deviceId),
    };
    // Returns a shared list, so callers should keep the reference rather than copy the vector.
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class VisitsTableDescription
    : public TableOf<VisitsTableDescription, VisitsTableData, VisitsTableCompanion, VisitsTableColumns>
{
public:
    // Both arguments may be left out, which gives a description with no database and no alias.
    explicit VisitsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // Inside this class column() is the lookup inherited from TableOf, not the function of the
    // same name that builds entries of declared.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &patientId() const { return column(Columns::patientId); }
    [[nodiscard]] const ColumnDescription &doctorId() const { return column(Columns::doctorId); }
    [[nodiscard]] const ColumnDescription &visitDate() const { return column(Columns::visitDate); }
    [[nodiscard]] const ColumnDescription &chiefComplaint() const { return column(Columns::chiefComplaint); }
    [[nodiscard]] const ColumnDescription &symptoms() const { return column(Columns::symptoms); }
    [[nodiscard]] const ColumnDescription &diagnosis() const { return column(Columns::diagnosis); }
    [[nodiscard]] const ColumnDescription &bloodPressure() const { return column(Columns::bloodPressure); }
    [[nodiscard]] const ColumnDescription &pulse() const { return column(Columns::pulse); }
    [[nodiscard]] const ColumnDescription &temperature() const { return column(Columns::temperature); }
    [[nodiscard]] const ColumnDescription &oxygenSaturation() const
    {
        return column(Columns::oxygenSaturation);
    }
    [[nodiscard]] const ColumnDescription &weight() const { return column(Columns::weight); }
    [[nodiscard]] const ColumnDescription &height() const { return column(Columns::height); }
    [[nodiscard]] const ColumnDescription &doctorNotes() const { return column(Columns::doctorNotes); }
    [[nodiscard]] const ColumnDescription &followUpDate() const { return column(Columns::followUpDate); }
    [[nodiscard]] const ColumnDescription &visitType() const { return column(Columns::visitType); }
    [[nodiscard]] const ColumnDescription &createdBy() const { return column(Columns::createdBy); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
