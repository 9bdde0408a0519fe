#pragma once

#include "core/utils/date_time.h"
#include "core/utils/json_writer.h"

#include <QString>

#include <optional>

namespace tovira::insert_body {

// Sending rules of the records' upsert bodies. A field the user can clear is sent as null
// when left out, so that an upsert of an existing row clears the backend's old value.

/// Written as it is.
void sent(JsonObjectBuilder &body, const QString &key, const QString &value);
void sent(JsonObjectBuilder &body, const QString &key, bool value);
void sent(JsonObjectBuilder &body, const QString &key, qint64 value);
void sent(JsonObjectBuilder &body, const QString &key, double value);
/// The time in ISO 8601 as the record holds it.
void isoTime(JsonObjectBuilder &body, const QString &key, const DateTime &value);
/// The time in ISO 8601, in UTC.
void utcTime(JsonObjectBuilder &body, const QString &key, const DateTime &value);
/// Written when present and not empty; otherwise null.
void nonEmptyOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value);
/// Written when present (the empty text included); otherwise null.
void presentOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value);
void presentOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<qint64> &value);
/// The date form when present; otherwise null.
void dateOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<DateTime> &value);
/// Written when present; otherwise left out (fields the user does not edit).
void whenPresent(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value);
/// Written when not empty; otherwise left out (author ids).
void whenNonEmpty(JsonObjectBuilder &body, const QString &key, const QString &value);

/// Never sent: set by the backend, or sent by the record itself (its author).
template<class T>
void notSent(JsonObjectBuilder &, const QString &, const T &)
{
}

} // namespace tovira::insert_body
