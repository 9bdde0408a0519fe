#pragma once

#include "core/utils/date_time.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace tovira {

/// The five kinds a local column can have; each decides how values are bound and read.
enum class ColumnKind { Text, Integer, Real, Boolean, DateTime };

/// Whether a column accepts NULL.
enum class Nullability { NotNull, Nullable };

/// A value as SQLite stores it: NULL, a 64-bit integer, a double or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

/// A typed value of a change-set slot, a filter operand or a DEFAULT, before binding.
using FieldValue = std::variant<std::monostate, QString, qint64, double, bool, DateTime>;

/// The C++ type of a column kind, in the order of ColumnKind.
template<ColumnKind K>
using KindType = std::tuple_element_t<size_t(K), std::tuple<QString, qint64, double, bool, DateTime>>;

template<class T>
struct IsOptional : std::false_type
{
};
template<class T>
struct IsOptional<std::optional<T>> : std::true_type
{
};

/// The type of a row field: the kind's type, optional when the column accepts NULL.
template<ColumnKind K, Nullability N>
using FieldType = std::conditional_t<N == Nullability::Nullable, std::optional<KindType<K>>, KindType<K>>;

[[nodiscard]] bool isNull(const SqlValue &value);
[[nodiscard]] bool isNull(const FieldValue &value);

/// Binding rule: booleans as 1/0, date-times as seconds since the epoch to the microsecond (an
/// integer for a whole second, else a real number), the rest unchanged. Times keep their full
/// precision so that a backend time and a local edit of the same second still compare right;
/// files that hold whole seconds read as before.
[[nodiscard]] SqlValue toSqlValue(const FieldValue &value);
[[nodiscard]] SqlValue dateTimeToStoredValue(const DateTime &value);

/// Reading rules by kind; a NULL or an unreadable value throws SqlReadError naming the column.
[[nodiscard]] QString readText(const SqlValue &value, QStringView column);
[[nodiscard]] qint64 readInteger(const SqlValue &value, QStringView column);
[[nodiscard]] double readReal(const SqlValue &value, QStringView column);
[[nodiscard]] bool readBoolean(const SqlValue &value, QStringView column);
/// Always a local-time value at the stored instant (whole or fractional seconds).
[[nodiscard]] DateTime readDateTime(const SqlValue &value, QStringView column);

template<class T>
[[nodiscard]] T readValue(const SqlValue &value, QStringView column)
{
    if constexpr (std::is_same_v<T, QString>)
        return readText(value, column);
    else if constexpr (std::is_same_v<T, qint64>)
        return readInteger(value, column);
    else if constexpr (std::is_same_v<T, double>)
        return readReal(value, column);
    else if constexpr (std::is_same_v<T, bool>)
        return readBoolean(value, column);
    else
        return readDateTime(value, column);
}

/// Reads a row field: a NULL gives a null optional for a nullable field and fails otherwise.
template<class Field>
[[nodiscard]] Field readField(const SqlValue &value, QStringView column)
{
    if constexpr (IsOptional<Field>::value) {
        if (isNull(value))
            return std::nullopt;
        return readValue<typename Field::value_type>(value, column);
    } else {
        return readValue<Field>(value, column);
    }
}

/// The ordinary text form of a value: null as "null", date-times in their full ISO form.
[[nodiscard]] QString fieldValueText(const FieldValue &value);
/// The literal of a DEFAULT in a column definition: quoted text, 1/0, plain decimals.
[[nodiscard]] QString sqlLiteral(const FieldValue &value);

/// Equality for row fields and change-set values: date-times must match in instant and mark.
[[nodiscard]] bool sameFieldValue(const FieldValue &a, const FieldValue &b);
[[nodiscard]] size_t hashFieldValue(const FieldValue &value, size_t seed = 0);

template<class T>
[[nodiscard]] FieldValue toFieldValue(const T &value)
{
    if constexpr (IsOptional<T>::value) {
        if (!value)
            return FieldValue {};
        return FieldValue(*value);
    } else {
        return FieldValue(value);
    }
}

} // namespace tovira
