/*
 * Builds a JSON object and writes its members in the order their keys were first added. The add
 * overloads wrap their argument in a QJsonValue and pass it to put, which keeps one entry per key.
 * A nested builder is stored both as a value and as finished text, so toJson keeps the inner order
 * that QJsonObject, which sorts its keys, would lose.
 */
#include "core/utils/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace tovira {

namespace {
// QJsonDocument only writes arrays and objects; a one-element array gives a scalar's text.
QByteArray scalarJson(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // Compact form puts exactly one bracket on each side, so "[12]" becomes "12".
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray quotedKey(const QString &key)
{
    return scalarJson(QJsonValue(key));
}
} // namespace

JsonObjectBuilder &JsonObjectBuilder::put(
    const QString &key, QJsonValue value, std::optional<QByteArray> nested)
{
    // A known key keeps its place: after a and b, putting a again still writes a first. The nested
    // text is replaced too, since toJson prefers it and would otherwise write the old object.
    for (auto &entry : _entries) {
        if (entry.key == key) {
            entry.value = std::move(value);
            entry.nestedJson = std::move(nested);
            return *this;
        }
    }
    _entries.append(Entry { key, std::move(value), std::move(nested) });
    return *this;
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, const QString &value)
{
    return put(key, QJsonValue(value));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, bool value)
{
    return put(key, QJsonValue(value));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, int value)
{
    return put(key, QJsonValue(value));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, qint64 value)
{
    return put(key, QJsonValue(value));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, double value)
{
    return put(key, QJsonValue(value));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, std::nullptr_t)
{
    return put(key, QJsonValue(QJsonValue::Null));
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, const JsonObjectBuilder &nested)
{
    // Both forms are taken now, so later changes to the nested builder do not show here.
    return put(key, QJsonValue(nested.toJsonObject()), nested.toJson());
}

JsonObjectBuilder &JsonObjectBuilder::add(const QString &key, const QJsonValue &value)
{
    return put(key, value);
}

QStringList JsonObjectBuilder::keys() const
{
    QStringList result;
    result.reserve(_entries.size());
    for (const auto &entry : _entries)
        result.append(entry.key);
    return result;
}

bool JsonObjectBuilder::contains(const QString &key) const
{
    return std::any_of(_entries.cbegin(), _entries.cend(), [&](const Entry &e) { return e.key == key; });
}

QJsonValue JsonObjectBuilder::value(const QString &key) const
{
    for (const auto &entry : _entries) {
        if (entry.key == key)
            return entry.value;
    }
    // Undefined tells an absent key from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray JsonObjectBuilder::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto &entry : _entries) {
        if (!first)
            out += ',';
        first = false;
        out += quotedKey(entry.key);
        out += ':';
        out += entry.nestedJson ? *entry.nestedJson : scalarJson(entry.value);
    }
    out += '}';
    return out;
}

QJsonObject JsonObjectBuilder::toJsonObject() const
{
    QJsonObject object;
    for (const auto &entry : _entries)
        object.insert(entry.key, entry.value);
    return object;
}

} // namespace tovira
