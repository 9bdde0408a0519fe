#pragma once

// Row <-> record conversions derived from a table's column list (see table_macros.h): every
// column bound to a record field is copied through the conversions below, chosen by type.
// The mapping is expanded only in local_row_records.cpp (stored row <-> record) and in the pull's
// pulled_row.cpp (backend JSON -> stored row), so the conversions are compiled there alone; the
// push's bodies use the binding macros (TOVIRA_IF_BOUND) as well.

#include "services/local_db/sql/table_macros.h"

#include <type_traits>

namespace tovira::local_rows {
/// A time as the local database keeps it: the same instant, to the microsecond, held as local.
[[nodiscard]] inline DateTime storedTime(const DateTime &time)
{
    return time.toLocal();
}
} // namespace tovira::local_rows

namespace tovira::record_mapping {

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

} // namespace tovira::record_mapping

// TOVIRA_IF_BOUND(R)(code) keeps the code for a column that carries a record field.
#define TOVIRA_IF_BOUND(R) TOVIRA_IF_BOUND_##R
#define TOVIRA_IF_BOUND_Field TOVIRA_EXPAND
#define TOVIRA_IF_BOUND_As(name) TOVIRA_EXPAND
#define TOVIRA_IF_BOUND_Local TOVIRA_EAT

// TOVIRA_RECORD_FIELD(field, R): the name of the record field the column carries.
#define TOVIRA_RECORD_FIELD(field, R) TOVIRA_RECORD_FIELD_##R(field)
#define TOVIRA_RECORD_FIELD_Field(field) field
#define TOVIRA_RECORD_FIELD_As(name) name TOVIRA_EAT
#define TOVIRA_RECORD_FIELD_Local(field) field

// clang-format off
#define TOVIRA_ROW_TO_RECORD(field, Kind, N, D, R, ...)                                                           \
    TOVIRA_IF_BOUND(R)(                                                                                      \
        ::tovira::record_mapping::assignRecordField(f.TOVIRA_RECORD_FIELD(field, R), row.field);)
#define TOVIRA_RECORD_TO_ROW(field, Kind, N, D, R, ...)                                                           \
    TOVIRA_IF_BOUND(R)(                                                                                      \
        c.field = ::tovira::record_mapping::storedField<TOVIRA_FIELD_TYPE(Kind, N)>(                         \
            r.TOVIRA_RECORD_FIELD(field, R));)
// clang-format on

// Defines toRecord(row) and toRow(record, clinicId) for a table that holds a record. toRow fills
// every bound column, the clinic id and local_op "none"; the local-only columns stay absent so
// an upsert keeps their values.
#define TOVIRA_IMPLEMENT_RECORD_MAPPING(Name, Record, COLUMNS, ...)                                          \
    Record toRecord(const Name##Data &row)                                                                   \
    {                                                                                                        \
        Record::Fields f;                                                                                    \
        COLUMNS(TOVIRA_ROW_TO_RECORD)                                                                        \
        return Record(std::move(f));                                                                         \
    }                                                                                                        \
    Name##Companion toRow(const Record &record, const QString &clinicId)                                     \
    {                                                                                                        \
        const Record::Fields &r = record.fields();                                                           \
        Name##Companion c;                                                                                   \
        COLUMNS(TOVIRA_RECORD_TO_ROW)                                                                        \
        c.clinicId = clinicId;                                                                               \
        c.localOp = QStringLiteral("none");                                                                  \
        return c;                                                                                            \
    }
