#pragma once

// Each local table is declared once, as a tuple of its columns in the table's Columns struct:
//
//   static constexpr auto declared = std::tuple {
//       required(u"id", &ExampleTableData::id, &ExampleTableCompanion::id, &ExampleTableRequired::id),
//       column(u"notes", &ExampleTableData::notes, &ExampleTableCompanion::notes),
//       column(u"localOp", &ExampleTableData::localOp, &ExampleTableCompanion::localOp, Default(u"none")),
//   };
//
// with the field name (camelCase; the SQL name, which is also the backend's JSON key, is its
// snake_case form), the row field and the change-set slot it fills. The kind follows from the
// field's type and a std::optional field accepts NULL; a NOT NULL column without a DEFAULT is
// required(), and the insert's values carry it. The templates below walk the tuple for each
// table's row text, equality, hash, insert, change-set columns and row reading; each table's
// .cpp calls them from its own functions.

#include "services/local_db/sql/column_description.h"
#include "services/local_db/sql/slot.h"
#include "services/local_db/sql/sql_row.h"
#include "services/local_db/sql/sql_value.h"
#include "services/local_db/sql/table_description.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace tovira {

/// A required parameter of an insert constructor: it has no default, so leaving it out of a
/// designated initialiser does not compile.
template<class T>
struct Required
{
    template<class U>
    requires std::convertible_to<U, T> Required(U &&v)
        : value(std::forward<U>(v))
    {
    }
    T value;
};

/// The text of one change-set slot.
template<class T>
[[nodiscard]] QString slotText(const Slot<T> &slot)
{
    using namespace Qt::Literals::StringLiterals;
    if (!slot.isPresent())
        return u"absent"_s;
    return u"present("_s + fieldValueText(toFieldValue(slot.value())) + u')';
}

/// The value type of a row field: its own type, or what its optional holds.
template<class T>
struct StoredTypeOf
{
    using type = T;
};
template<class T>
struct StoredTypeOf<std::optional<T>>
{
    using type = T;
};
template<class T>
using StoredType = typename StoredTypeOf<T>::type;

/// The column kind of a row field's type.
template<class T>
[[nodiscard]] constexpr ColumnKind kindOf()
{
    using V = StoredType<T>;
    if constexpr (std::is_same_v<V, QString>)
        return ColumnKind::Text;
    else if constexpr (std::is_same_v<V, qint64>)
        return ColumnKind::Integer;
    else if constexpr (std::is_same_v<V, double>)
        return ColumnKind::Real;
    else if constexpr (std::is_same_v<V, bool>)
        return ColumnKind::Boolean;
    else {
        static_assert(
            std::is_same_v<V, DateTime>, "a column holds text, an integer, a real, a flag or a time");
        return ColumnKind::DateTime;
    }
}

/// A column's DEFAULT, as a table declaration writes it.
struct Default
{
    constexpr Default() = default;
    constexpr explicit Default(QStringView text)
        : value(text)
    {
    }
    template<std::size_t N>
    constexpr explicit Default(const char16_t (&text)[N])
        : value(QStringView(text, qsizetype(N - 1)))
    {
    }
    constexpr explicit Default(qint64 number)
        : value(number)
    {
    }
    constexpr explicit Default(double number)
        : value(number)
    {
    }
    constexpr explicit Default(bool flag)
        : value(flag)
    {
    }

    [[nodiscard]] std::optional<FieldValue> fieldValue() const
    {
        return std::visit(
            [](const auto &v) -> std::optional<FieldValue> {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    return std::nullopt;
                else if constexpr (std::is_same_v<V, QStringView>)
                    return FieldValue(v.toString());
                else
                    return FieldValue(v);
            },
            value);
    }

    std::variant<std::monostate, QStringView, qint64, double, bool> value;
};

/// One column: its field name, the row field and the change-set slot that carry it, its DEFAULT.
template<class Data, class T, class Companion>
struct Column
{
    using Type = T;
    QStringView fieldName;
    T Data::*field;
    Slot<StoredType<T>> Companion::*slot;
    Default defaultValue {};
};

/// A NOT NULL column without a DEFAULT, and where the insert's values carry it.
template<class Data, class T, class Companion, class Insert>
struct RequiredColumn : Column<Data, T, Companion>
{
    Required<T> Insert::*required;
};

/// A column that accepts NULL.
template<std::size_t N, class Data, class T, class Companion>
[[nodiscard]] constexpr Column<Data, T, Companion> column(
    const char16_t (&fieldName)[N], T Data::*field, Slot<StoredType<T>> Companion::*slot)
{
    static_assert(IsOptional<T>::value, "a NOT NULL column without a DEFAULT is required()");
    return { QStringView(fieldName, qsizetype(N - 1)), field, slot };
}

/// A NOT NULL column with a DEFAULT.
template<std::size_t N, class Data, class T, class Companion>
[[nodiscard]] constexpr Column<Data, T, Companion> column(const char16_t (&fieldName)[N], T Data::*field,
    Slot<StoredType<T>> Companion::*slot, Default defaultValue)
{
    static_assert(!IsOptional<T>::value, "a nullable column takes no DEFAULT");
    return { QStringView(fieldName, qsizetype(N - 1)), field, slot, defaultValue };
}

/// A NOT NULL column without a DEFAULT: every insert carries it.
template<std::size_t N, class Data, class T, class Companion, class Insert>
[[nodiscard]] constexpr RequiredColumn<Data, T, Companion, Insert> required(
    const char16_t (&fieldName)[N], T Data::*field, Slot<T> Companion::*slot, Required<T> Insert::*value)
{
    static_assert(!IsOptional<T>::value, "a nullable column is not required");
    return { { QStringView(fieldName, qsizetype(N - 1)), field, slot }, value };
}

namespace table_columns {

template<class C>
[[nodiscard]] ColumnSpec specOf(const C &c)
{
    using T = typename C::Type;
    return ColumnSpec { c.fieldName.toString(), snakeCaseOf(c.fieldName), kindOf<T>(),
        IsOptional<T>::value ? Nullability::Nullable : Nullability::NotNull, c.defaultValue.fieldValue() };
}

/// The index of the column whose row field is `field`; a compile error when none is.
template<auto field, class Columns, std::size_t I = 0>
[[nodiscard]] constexpr std::size_t indexOf(const Columns &columns)
{
    static_assert(I < std::tuple_size_v<Columns>, "the field is no column of the table");
    if constexpr (std::is_same_v<decltype(std::get<I>(columns).field), decltype(field)>) {
        if (std::get<I>(columns).field == field)
            return I;
    }
    if constexpr (I + 1 < std::tuple_size_v<Columns>)
        return indexOf<field, Columns, I + 1>(columns);
    else
        return std::tuple_size_v<Columns>;
}

} // namespace table_columns

/// The specs of the declared columns, in column order.
template<class Columns>
[[nodiscard]] std::vector<ColumnSpec> columnSpecs(const Columns &columns)
{
    return std::apply(
        [](const auto &...c) { return std::vector<ColumnSpec> { table_columns::specOf(c)... }; }, columns);
}

/// "Name(field: value, ...)".
template<class Data, class Columns>
[[nodiscard]] QString rowText(const Data &row, const Columns &columns, QStringView name)
{
    QStringList parts;
    parts.reserve(qsizetype(std::tuple_size_v<Columns>));
    std::apply(
        [&](const auto &...c) {
            (parts.append(
                 c.fieldName.toString() + QStringLiteral(": ") + fieldValueText(toFieldValue(row.*c.field))),
                ...);
        },
        columns);
    return name.toString() + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

template<class Data, class Columns>
[[nodiscard]] bool sameRow(const Data &a, const Data &b, const Columns &columns)
{
    return std::apply(
        [&](const auto &...c) {
            return (sameFieldValue(toFieldValue(a.*c.field), toFieldValue(b.*c.field)) && ...);
        },
        columns);
}

template<class Data, class Columns>
[[nodiscard]] size_t hashRow(const Data &row, const Columns &columns, size_t seed)
{
    std::apply(
        [&](const auto &...c) { ((seed = hashFieldValue(toFieldValue(row.*c.field), seed)), ...); }, columns);
    return seed;
}

/// The change-set of an insert: the required columns present, every other slot absent.
template<class Companion, class Insert, class Columns>
[[nodiscard]] Companion insertOf(Insert values, const Columns &columns)
{
    Companion changes;
    std::apply(
        [&](const auto &...c) {
            (
                [&](const auto &column) {
                    if constexpr (requires { column.required; })
                        changes.*column.slot = std::move((values.*column.required).value);
                }(c),
                ...);
        },
        columns);
    return changes;
}

/// The present slots of a change-set under their SQL names, in column order.
template<class Companion, class Columns>
[[nodiscard]] ColumnValues presentColumns(
    const Companion &changes, const Columns &columns, const std::vector<ColumnSpec> &specs)
{
    ColumnValues values;
    values.reserve(specs.size());
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (
            [&](const auto &slot) {
                if (slot.isPresent())
                    values.emplace_back(specs[I].sqlName, toFieldValue(slot.value()));
            }(changes.*std::get<I>(columns).slot),
            ...);
    }
    (std::make_index_sequence<std::tuple_size_v<Columns>>());
    return values;
}

/// "Name(field: absent, field: present(value), ..., rowid: ...)".
template<class Companion, class Columns>
[[nodiscard]] QString changesText(const Companion &changes, const Columns &columns, QStringView name)
{
    QStringList parts;
    parts.reserve(qsizetype(std::tuple_size_v<Columns>) + 1);
    std::apply(
        [&](const auto &...c) {
            (parts.append(c.fieldName.toString() + QStringLiteral(": ") + slotText(changes.*c.slot)), ...);
        },
        columns);
    parts.append(QStringLiteral("rowid: ") + slotText(changes.rowid));
    return name.toString() + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

/// A row from values in column order.
template<class Data, class Columns>
[[nodiscard]] Data rowFromValues(
    const SqlValue *values, const Columns & /*declared*/, const std::vector<ColumnSpec> &specs)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return Data { readField<typename std::tuple_element_t<I, Columns>::Type>(
            values[I], specs[I].sqlName)... };
    }
    (std::make_index_sequence<std::tuple_size_v<Columns>>());
}

/// What every table description adds to TableDescription for its row and change-set types.
template<class Self, class DataType, class CompanionType, class ColumnsType>
class TableOf : public TableDescription
{
public:
    using Data = DataType;
    using Companion = CompanionType;
    using Columns = ColumnsType;

    [[nodiscard]] Self createAlias(QString alias) const { return Self(database(), std::move(alias)); }
    /// Reads a row by result column name, under "tablePrefix." when given.
    [[nodiscard]] Data map(const SqlRow &row, const std::optional<QString> &tablePrefix = std::nullopt) const
    {
        const std::vector<SqlValue> values = valuesByName(row, tablePrefix);
        return static_cast<const Self &>(*this).fromValues(values.data());
    }
    [[nodiscard]] IntegrityReport validateIntegrity(const Companion &changes, bool isInserting = false) const
    {
        return validateColumns(changes.toColumns(), isInserting);
    }
    friend bool operator==(const Self &a, const Self &b) { return a.aliasedName() == b.aliasedName(); }
    friend size_t qHash(const Self &table, size_t seed = 0)
    {
        return qHashMulti(seed, table.aliasedName(), table.actualTableName());
    }

protected:
    TableOf(SqlDatabase *database, QString tableName, QList<QString> primaryKeyNames,
        std::optional<QString> alias)
        : TableDescription(
            database, std::move(tableName), &Columns::specs, std::move(primaryKeyNames), std::move(alias))
    {
    }
};

} // namespace tovira
