#pragma once

#include "services/local_db/sql/sql_value.h"

#include <QString>

#include <optional>

namespace tovira {

/// What a table declaration says about one column; the SQL name follows from the field name.
struct ColumnSpec
{
    QString fieldName;
    QString sqlName;
    ColumnKind kind;
    Nullability nullability;
    std::optional<FieldValue> defaultValue;
};

/// The snake_case SQL name of a camelCase field name ("dateOfBirth" gives "date_of_birth").
[[nodiscard]] QString snakeCaseOf(QStringView fieldName);

/// One column of a table description, under the description's aliased table name.
class ColumnDescription
{
public:
    ColumnDescription(const ColumnSpec &spec, QString tableName);

    /// The SQL column name.
    [[nodiscard]] const QString &name() const { return _name; }
    /// The aliased name of the table it belongs to.
    [[nodiscard]] const QString &tableName() const { return _tableName; }
    [[nodiscard]] bool isNullable() const { return _nullable; }
    [[nodiscard]] ColumnKind kind() const { return _kind; }
    [[nodiscard]] const std::optional<FieldValue> &defaultValue() const { return _defaultValue; }
    /// The CHECK constraint of a boolean column.
    [[nodiscard]] const std::optional<QString> &checkConstraint() const { return _check; }
    /// The camelCase name of the row field and change-set slot.
    [[nodiscard]] const QString &fieldName() const { return _fieldName; }
    /// NOT NULL without a DEFAULT: an insert must carry it.
    [[nodiscard]] bool isRequiredOnInsert() const { return !_nullable && !_defaultValue; }

    [[nodiscard]] QString sqlType() const;
    /// As in a CREATE TABLE or ADD COLUMN statement: "is_active" INTEGER NOT NULL DEFAULT 1 CHECK (...).
    [[nodiscard]] QString definition() const;
    [[nodiscard]] QString quotedName() const;
    /// "table"."column", with the aliased table name.
    [[nodiscard]] QString qualifiedName() const;

private:
    QString _name;
    QString _tableName;
    bool _nullable;
    ColumnKind _kind;
    std::optional<FieldValue> _defaultValue;
    std::optional<QString> _check;
    QString _fieldName;
};

/// Double-quotes an identifier taken from a table description.
[[nodiscard]] QString quoteIdentifier(QStringView identifier);

} // namespace tovira
