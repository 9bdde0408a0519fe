/*
 * Adds one key to a JSON body under a rule that decides what an absent or empty value becomes: the
 * value itself, an explicit null, or no key at all. Each function appends to the builder the
 * caller passes and keeps no state, so the keys are added in the order of the calls. The null
 * rules suit fields that can be cleared, because a key left out tells the backend nothing about
 * the old value.
 */
#include "models/insert_body.h"

namespace tovira::insert_body {

void sent(JsonObjectBuilder &body, const QString &key, const QString &value)
{
    body.add(key, value);
}

void sent(JsonObjectBuilder &body, const QString &key, bool value)
{
    body.add(key, value);
}

// A plain int converts equally well to bool, qint64 and double, so such a call is ambiguous: pass
// a qint64.
void sent(JsonObjectBuilder &body, const QString &key, qint64 value)
{
    body.add(key, value);
}

void sent(JsonObjectBuilder &body, const QString &key, double value)
{
    body.add(key, value);
}

void isoTime(JsonObjectBuilder &body, const QString &key, const DateTime &value)
{
    body.add(key, value.toIso8601String());
}

void utcTime(JsonObjectBuilder &body, const QString &key, const DateTime &value)
{
    body.add(key, value.toUtcIso8601String());
}

void nonEmptyOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value)
{
    // An empty text is sent as null here, while presentOrNull sends it as "".
    if (value && !value->isEmpty())
        body.add(key, *value);
    else
        body.add(key, nullptr);
}

void presentOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value)
{
    if (value)
        body.add(key, *value);
    else
        body.add(key, nullptr);
}

void presentOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        body.add(key, *value);
    else
        body.add(key, nullptr);
}

void dateOrNull(JsonObjectBuilder &body, const QString &key, const std::optional<DateTime> &value)
{
    if (value)
        body.add(key, value->toDateString());
    else
        body.add(key, nullptr);
}

void whenPresent(JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value)
{
    if (value)
        body.add(key, *value);
}

// No null is written for an empty text, so the body says nothing about this key.
void whenNonEmpty(JsonObjectBuilder &body, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        body.add(key, value);
}

} // namespace tovira::insert_body
