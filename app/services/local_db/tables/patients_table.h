/*
 * Holds the shape of a patient record: the row read from patients_table, the smallest set of
 * values for an insert, and the companion that carries changes. PatientsTableColumns lists the
 * columns once, and equality, hashing, text output, reading and writing use that list instead of
 * naming fields themselves. For a new patient, fill PatientsTableRequired, call insert(), set
 * further slots, and let toColumns() produce the values. For a stored one, fromValues() builds the
 * row from values in column order. The structs come before the column list because it takes
 * pointers to their members.
 */
#pragma once

#include "services/local_db/sql/table_columns.h"

namespace tovira {

/// One immutable row of the table, fields in column order.
struct PatientsTableData
{
    QString id;
    QString clinicId;
    // Optional, so it cannot serve as a key for a row; the table description names id for that
    // list, and id is mandatory.
    std::optional<QString> patientNumber;
    QString fullName;
    QString mobile;
    std::optional<QString> cnic;
    // Kept as a date of its own, apart from age. Either one may be empty while the other has a
    // value, so readers must check both.
    std::optional<DateTime> dateOfBirth;
    // Stored, not computed: nothing here derives it from dateOfBirth or updates it as time passes.
    std::optional<qint64> age;
    std::optional<QString> gender;
    std::optional<QString> bloodGroup;
    std::optional<QString> address;
    std::optional<QString> allergies;
    std::optional<QString> emergencyContact;
    std::optional<QString> notes;
    std::optional<QString> createdBy;
    DateTime createdAt;
    DateTime updatedAt;
    // Mandatory in the row but not in PatientsTableRequired, because the column has
    // Default(u"none").
    QString localOp;
    std::optional<QString> deviceId;

    [[nodiscard]] QString toString() const;
    // Compares rows as a whole, including createdAt, updatedAt and localOp, so two rows with the
    // same personal details but different update times are not equal.
    friend bool operator==(const PatientsTableData &a, const PatientsTableData &b);
};
// Takes in the same columns as operator==, so a row used as a hash key no longer matches its old
// entry once one of them changes.
[[nodiscard]] size_t qHash(const PatientsTableData &row, size_t seed = 0);

} // namespace tovira

// Rows move by memory copy when a result list grows: every field is a Qt or plain value.
Q_DECLARE_TYPEINFO(tovira::PatientsTableData, Q_RELOCATABLE_TYPE);

namespace tovira {

/// The values an insert must carry.
struct PatientsTableRequired
{
    // Six values are mandatory, and mobile is among them. Of the other 13 columns, 12 may be empty
    // in a row and localOp has a Default.
    Required<QString> id;
    Required<QString> clinicId;
    Required<QString> fullName;
    Required<QString> mobile;
    Required<DateTime> createdAt;
    Required<DateTime> updatedAt;
};

/// The values to write to the table: one slot per column, each absent or present.
struct PatientsTableCompanion
{
    using Required = PatientsTableRequired;
    // The slots follow the column order, but the link to a column is made by the member pointer in
    // the tuple, not by the place in this struct.
    Slot<QString> id;
    Slot<QString> clinicId;
    Slot<QString> patientNumber;
    Slot<QString> fullName;
    Slot<QString> mobile;
    Slot<QString> cnic;
    Slot<DateTime> dateOfBirth;
    // Its type is qint64, the value type inside the row's optional, so the row and the companion
    // agree on what a present age looks like.
    Slot<qint64> age;
    Slot<QString> gender;
    Slot<QString> bloodGroup;
    Slot<QString> address;
    Slot<QString> allergies;
    Slot<QString> emergencyContact;
    Slot<QString> notes;
    Slot<QString> createdBy;
    Slot<DateTime> createdAt;
    Slot<DateTime> updatedAt;
    Slot<QString> localOp;
    Slot<QString> deviceId;
    // The one slot without a declared column: the companion has 20 slots for 19 columns.
    Slot<qint64> rowid;

    /// The required columns present; every other slot absent until set.
    [[nodiscard]] static PatientsTableCompanion insert(Required required);
    // Gives the write its column values, and also serves operator== and qHash() for companions, so
    // those two see the same input.
    [[nodiscard]] ColumnValues toColumns() const;
    [[nodiscard]] QString toString() const;
    friend bool operator==(const PatientsTableCompanion &a, const PatientsTableCompanion &b);
};
// Uses the values from toColumns(), so changing a slot after the companion has been used as a hash
// key would change its hash.
[[nodiscard]] size_t qHash(const PatientsTableCompanion &changes, size_t seed = 0);

/// The column positions and declarations of the table.
struct PatientsTableColumns
{
    enum Index : int {
        // Values count up from 0: dateOfBirth is 6, age is 7 and deviceId is 18, leaving Count at
        // 19. Adding a column before age moves it and its successors up by one, so refer to
        // columns by name and not by number.
        id,
        clinicId,
        patientNumber,
        fullName,
        mobile,
        cnic,
        dateOfBirth,
        age,
        gender,
        bloodGroup,
        address,
        allergies,
        emergencyContact,
        notes,
        createdBy,
        createdAt,
        updatedAt,
        localOp,
        deviceId,
        Count,
    };
    // Entries stand in Index order: patientNumber is the third entry and has position 2. Being
    // constexpr, the tuple is fixed at compile time, and a member pointer to a field that does not
    // exist stops the build. The column names are string literals, so the compiler cannot check
    // them against the table.
    static constexpr auto declared = std::tuple {
        required(u"id", &PatientsTableData::id, &PatientsTableCompanion::id, &PatientsTableRequired::id),
        required(u"clinicId", &PatientsTableData::clinicId, &PatientsTableCompanion::clinicId,
            &PatientsTableRequired::clinicId),
        column(u"patientNumber", &PatientsTableData::patientNumber, &PatientsTableCompanion::patientNumber),
        required(u"fullName", &PatientsTableData::fullName, &PatientsTableCompanion::fullName,
            &PatientsTableRequired::fullName),
        required(u"mobile", &PatientsTableData::mobile, &PatientsTableCompanion::mobile,
            &PatientsTableRequired::mobile),
        column(u"cnic", &PatientsTableData::cnic, &PatientsTableCompanion::cnic),
        column(u"dateOfBirth", &PatientsTableData::dateOfBirth, &PatientsTableCompanion::dateOfBirth),
        column(u"age", &PatientsTableData::age, &PatientsTableCompanion::age),
        column(u"gender", &PatientsTableData::gender, &PatientsTableCompanion::gender),
        column(u"bloodGroup", &PatientsTableData::bloodGroup, &PatientsTableCompanion::bloodGroup),
        column(u"address", &PatientsTableData::address, &PatientsTableCompanion::address),
        column(u"allergies", &PatientsTableData::allergies, &PatientsTableCompanion::allergies),
        column(u"emergencyContact", &PatientsTableData::emergencyContact,
            &PatientsTableCompanion::emergencyContact),
        column(u"notes", &PatientsTableData::notes, &PatientsTableCompanion::notes),
        column(u"createdBy", &PatientsTableData::createdBy, &PatientsTableCompanion::createdBy),
        required(u"createdAt", &PatientsTableData::createdAt, &PatientsTableCompanion::createdAt,
            &PatientsTableRequired::createdAt),
        required(u"updatedAt", &PatientsTableData::updatedAt, &PatientsTableCompanion::updatedAt,
            &PatientsTableRequired::updatedAt),
        column(u"localOp", &PatientsTableData::localOp, &PatientsTableCompanion::localOp, Default(u"none")),
        column(u"deviceId", &PatientsTableData::deviceId, &PatientsTableCompanion::deviceId),
    };
    [[nodiscard]] static const std::vector<ColumnSpec> &specs();
};

/// The table's description: names, columns, row reading and the integrity check.
class PatientsTableDescription : public TableOf<PatientsTableDescription, PatientsTableData,
                                     PatientsTableCompanion, PatientsTableColumns>
{
public:
    // The alias is for a description that goes by another name than patients_table; std::nullopt
    // means that none is given.
    explicit PatientsTableDescription(
        SqlDatabase *database = nullptr, std::optional<QString> alias = std::nullopt);
    /// Reads a row from values in column order.
    [[nodiscard]] Data fromValues(const SqlValue *values) const;

    // The lookup is by position in PatientsTableColumns::Index, so these accessors rely on the
    // base class holding the columns in that order.
    [[nodiscard]] const ColumnDescription &id() const { return column(Columns::id); }
    [[nodiscard]] const ColumnDescription &clinicId() const { return column(Columns::clinicId); }
    [[nodiscard]] const ColumnDescription &patientNumber() const { return column(Columns::patientNumber); }
    [[nodiscard]] const ColumnDescription &fullName() const { return column(Columns::fullName); }
    [[nodiscard]] const ColumnDescription &mobile() const { return column(Columns::mobile); }
    [[nodiscard]] const ColumnDescription &cnic() const { return column(Columns::cnic); }
    [[nodiscard]] const ColumnDescription &dateOfBirth() const { return column(Columns::dateOfBirth); }
    [[nodiscard]] const ColumnDescription &age() const { return column(Columns::age); }
    [[nodiscard]] const ColumnDescription &gender() const { return column(Columns::gender); }
    [[nodiscard]] const ColumnDescription &bloodGroup() const { return column(Columns::bloodGroup); }
    [[nodiscard]] const ColumnDescription &address() const { return column(Columns::address); }
    [[nodiscard]] const ColumnDescription &allergies() const { return column(Columns::allergies); }
    // Qualified with Columns:: because the accessor has the same name as the enumerator and would
    // hide it inside this class.
    [[nodiscard]] const ColumnDescription &emergencyContact() const
    {
        return column(Columns::emergencyContact);
    }
    [[nodiscard]] const ColumnDescription &notes() const { return column(Columns::notes); }
    [[nodiscard]] const ColumnDescription &createdBy() const { return column(Columns::createdBy); }
    [[nodiscard]] const ColumnDescription &createdAt() const { return column(Columns::createdAt); }
    [[nodiscard]] const ColumnDescription &updatedAt() const { return column(Columns::updatedAt); }
    [[nodiscard]] const ColumnDescription &localOp() const { return column(Columns::localOp); }
    // The last declared column, at position 18, or Count - 1. A column added after it needs its
    // own accessor here.
    [[nodiscard]] const ColumnDescription &deviceId() const { return column(Columns::deviceId); }
};

} // namespace tovira
