#pragma once

// A record's JSON side derived from one list next to its Fields:
//
//   #define TOVIRA_EXAMPLE_JSON(X)
//       X(id, "id", text)
//       X(notes, "notes", optionalText)
//
// with the record field, the backend's JSON key and the reading rule (json_read). The list
// follows the order of Fields: rows are read in it, so the first broken key is the one reported.
// What a row's upsert sends is declared with its local table's columns (services/sync).
// Expanded only in the records' .cpp files and in the pull, which reads a backend row by the
// same list straight into its local table's change-set (services/sync/pulled_row.cpp).

#include "models/json_row.h"

namespace tovira::json_read {

// Every rule is called as rule(row, key).
inline constexpr auto text = [](const JsonRow &r, const QString &key) { return r.requiredText(key); };
inline constexpr auto optionalText = [](const JsonRow &r, const QString &key) { return r.optionalText(key); };
/// Read strictly: a missing or unreadable time fails the row.
inline constexpr auto strictTime = [](const JsonRow &r, const QString &key) { return r.strictDateTime(key); };
/// The strict time, shown in the local zone.
inline constexpr auto localTime
    = [](const JsonRow &r, const QString &key) { return r.strictDateTime(key).toLocal(); };
/// Absent for an absent, null or unreadable time.
inline constexpr auto lenientTime
    = [](const JsonRow &r, const QString &key) { return r.lenientDateTime(key); };
/// The key is not read: "updated_at", or "created_at" where the backend has none.
inline constexpr auto updatedTime = [](const JsonRow &r, const QString &) { return r.updatedTime(); };
inline constexpr auto optionalInteger
    = [](const JsonRow &r, const QString &key) { return r.optionalInteger(key); };
inline constexpr auto whole = [](const JsonRow &r, const QString &key) { return r.requiredWhole(key); };
inline constexpr auto optionalWhole
    = [](const JsonRow &r, const QString &key) { return r.optionalWhole(key); };

[[nodiscard]] inline auto textOr(QString fallback)
{
    return [fallback = std::move(fallback)](
               const JsonRow &r, const QString &key) { return r.textOr(key, fallback); };
}
[[nodiscard]] inline auto flagOr(bool fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.flagOr(key, fallback); };
}
[[nodiscard]] inline auto wholeOr(qint64 fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.wholeOr(key, fallback); };
}
/// Money and other amounts: any number.
[[nodiscard]] inline auto realOr(double fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.realOr(key, fallback); };
}

} // namespace tovira::json_read

// clang-format off
#define TOVIRA_JSON_READ_FIELD(field, key, Read)                                                             \
    f.field = ::tovira::json_read::Read(r, QStringLiteral(key));
// clang-format on

/// Defines Record::fromJson from the record's list.
#define TOVIRA_IMPLEMENT_FROM_JSON(Record, LIST)                                                             \
    Record Record::fromJson(const QCborMap &row)                                                             \
    {                                                                                                        \
        const ::tovira::JsonRow r(row);                                                                      \
        Record::Fields f;                                                                                    \
        LIST(TOVIRA_JSON_READ_FIELD)                                                                         \
        return Record(std::move(f));                                                                         \
    }
