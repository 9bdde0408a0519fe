#pragma once

// A record's JSON side, declared once next to its Fields as a list of the record field, the
// backend's JSON key and the reading rule (json_read):
//
//   static constexpr auto jsonFields = std::tuple {
//       jsonField(&Fields::id, u"id", json_read::text),
//       jsonField(&Fields::notes, u"notes", json_read::optionalText),
//   };
//
// The list follows the order of Fields: rows are read in it, so the first broken key is the one
// reported. The record's readFields reads by it (readJsonFields); so does the pull, which turns a
// backend row straight into its local table's change-set (services/sync/pulled_row.cpp). What a
// row's upsert sends is declared with its local table's columns (services/sync).

#include "models/json_row.h"

#include <QStringView>

#include <tuple>

namespace tovira {

namespace json_read {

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

/// `fallback` is a literal: the text read in its place shares the literal's characters, as a
/// QStringLiteral does.
[[nodiscard]] constexpr auto textOr(QStringView fallback)
{
    return [fallback](const JsonRow &r, const QString &key) {
        return r.textOr(key, QString::fromRawData(fallback.data(), fallback.size()));
    };
}
[[nodiscard]] constexpr auto flagOr(bool fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.flagOr(key, fallback); };
}
[[nodiscard]] constexpr auto wholeOr(qint64 fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.wholeOr(key, fallback); };
}
/// Money and other amounts: any number.
[[nodiscard]] constexpr auto realOr(double fallback)
{
    return [fallback](const JsonRow &r, const QString &key) { return r.realOr(key, fallback); };
}

} // namespace json_read

/// One entry of a record's JSON list.
template<class Fields, class Value, class Rule>
struct JsonField
{
    Value Fields::*field;
    /// A literal: read through a QString over its characters, nothing is copied.
    QStringView key;
    Rule read;

    [[nodiscard]] QString keyText() const { return QString::fromRawData(key.data(), key.size()); }
};

template<class Fields, class Value, class Rule>
[[nodiscard]] constexpr JsonField<Fields, Value, Rule> jsonField(
    Value Fields::*field, QStringView key, Rule read)
{
    return { field, key, read };
}

/// A backend row read into Fields by a record's list, in the list's order. Throws
/// JsonFormatError on the first key that breaks its rule.
template<class Fields, class... Values, class... Rules>
[[nodiscard]] Fields readJsonFields(
    const QCborMap &row, const std::tuple<JsonField<Fields, Values, Rules>...> &list)
{
    const JsonRow r(row);
    Fields f;
    // A comma fold runs left to right: the keys are read in the list's order.
    std::apply([&](const auto &...entry) { ((f.*entry.field = entry.read(r, entry.keyText())), ...); }, list);
    return f;
}

} // namespace tovira
