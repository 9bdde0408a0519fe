#pragma once

// Row <-> record conversions. Each table that holds a record declares, once, which of its
// columns carry which record field and how a push sends it (services/local_db/record_columns.h):
//
//   template<> struct RecordColumns<Example> {
//       using Table = ExampleTableDescription;
//       static constexpr auto bound = std::tuple {
//           bindColumn(&ExampleTableData::id, &Example::Fields::id, send::sent),
//           ...
//       };
//   };
//
// Columns left out are kept on this device only. The templates below walk that list; they are
// instantiated in local_row_records.cpp (stored row <-> record), in the pull's pulled_row.cpp
// (backend JSON -> stored row) and in the push's upsert bodies.

#include "services/local_db/sql/table_columns.h"

#include <QStringView>

#include <tuple>
#include <type_traits>
#include <utility>

namespace tovira {

/// The columns of a record's table that carry the record's fields; specialised per record.
template<class Record>
struct RecordColumns;

/// The sending rules of a push (services/sync/sync_service.cpp writes each one).
namespace send {
// clang-format off
/// Written as it is.
inline constexpr struct Sent { static constexpr QStringView name = u"sent"; } sent {};
/// The time in ISO 8601 as the row holds it.
inline constexpr struct IsoTime { static constexpr QStringView name = u"isoTime"; } isoTime {};
/// The time in ISO 8601, in UTC.
inline constexpr struct UtcTime { static constexpr QStringView name = u"utcTime"; } utcTime {};
/// Written when present and not empty; otherwise null.
inline constexpr struct NonEmptyOrNull { static constexpr QStringView name = u"nonEmptyOrNull"; } nonEmptyOrNull {};
/// Written when present (the empty text included); otherwise null.
inline constexpr struct PresentOrNull { static constexpr QStringView name = u"presentOrNull"; } presentOrNull {};
/// The date form when present; otherwise null.
inline constexpr struct DateOrNull { static constexpr QStringView name = u"dateOrNull"; } dateOrNull {};
/// Written when present; otherwise left out (fields the user does not edit).
inline constexpr struct WhenPresent { static constexpr QStringView name = u"whenPresent"; } whenPresent {};
/// Never sent: set by the backend, or sent as the row's author.
inline constexpr struct NotSent { static constexpr QStringView name = u"notSent"; } notSent {};
// clang-format on
} // namespace send

/// A column carrying a record field, and the rule its push sends it by.
template<class Data, class T, class Fields, class F, class Rule>
struct BoundColumn
{
    T Data::*column;
    F Fields::*field;
    Rule rule;
};

template<class Data, class T, class Fields, class F, class Rule>
[[nodiscard]] constexpr BoundColumn<Data, T, Fields, F, Rule> bindColumn(
    T Data::*column, F Fields::*field, Rule rule)
{
    return { column, field, rule };
}

namespace local_rows {
/// A time as the local database keeps it: the same instant, to the microsecond, held as local.
[[nodiscard]] inline DateTime storedTime(const DateTime &time)
{
    return time.toLocal();
}
} // namespace local_rows

namespace record_mapping {

/// Stored column value -> record field. A NULL becomes the record's empty value where the
/// record field cannot be null.
template<class To, class From>
void assignRecordField(To &to, const From &from)
{
    if constexpr (std::is_same_v<To, From>)
        to = from;
    else if constexpr (IsOptional<From>::value && !IsOptional<To>::value)
        to = from.value_or(To {});
    else
        to = To(from);
}

/// Record field -> column value. Times are held as local, as a row read back holds them, so it
/// compares equal; an empty text goes into a nullable column as NULL.
template<class Column, class From>
[[nodiscard]] Column storedField(const From &from)
{
    if constexpr (std::is_same_v<From, DateTime>)
        return local_rows::storedTime(from);
    else if constexpr (std::is_same_v<From, std::optional<DateTime>>)
        return from ? std::optional(local_rows::storedTime(*from)) : std::nullopt;
    else if constexpr (IsOptional<Column>::value && std::is_same_v<From, QString>)
        return from.isEmpty() ? Column() : Column(from);
    else
        return Column(from);
}

/// The I-th bound column of a record's table, with the table column it is.
template<class Record, std::size_t I>
struct Bound
{
    using Table = typename RecordColumns<Record>::Table;
    static constexpr const auto &binding = std::get<I>(RecordColumns<Record>::bound);
    /// The column's position in the table.
    static constexpr std::size_t index = table_columns::indexOf<binding.column>(Table::Columns::declared);
    static constexpr const auto &declaration = std::get<index>(Table::Columns::declared);
    using ColumnType = typename std::decay_t<decltype(declaration)>::Type;
};

/// Calls f(Bound<Record, I>()) for every bound column, in the order of the list.
template<class Record, class F>
void forEachBound(F &&f)
{
    constexpr std::size_t count = std::tuple_size_v<std::decay_t<decltype(RecordColumns<Record>::bound)>>;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (f(Bound<Record, I>()), ...);
    }
    (std::make_index_sequence<count>());
}

/// The record fields a stored row holds; record fields without a column keep their defaults.
template<class Record>
[[nodiscard]] typename Record::Fields fieldsOf(const typename RecordColumns<Record>::Table::Data &row)
{
    typename Record::Fields f;
    forEachBound<Record>([&]<class B>(B) { assignRecordField(f.*B::binding.field, row.*B::binding.column); });
    return f;
}

/// The change-set holding every bound column as the table stores it, and local_op "none";
/// every other slot stays absent.
template<class Record>
[[nodiscard]] typename RecordColumns<Record>::Table::Companion changesOf(const typename Record::Fields &r)
{
    typename RecordColumns<Record>::Table::Companion c;
    forEachBound<Record>([&]<class B>(B) {
        c.*B::declaration.slot = storedField<typename B::ColumnType>(r.*B::binding.field);
    });
    c.localOp = QStringLiteral("none");
    return c;
}

} // namespace record_mapping

} // namespace tovira
