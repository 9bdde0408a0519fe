#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace tovira {

/// A JSON object that keeps its keys in the order they were added (QJsonObject sorts them),
/// for request bodies whose key order is part of the contract. Adding a key again replaces
/// its value in place.
class JsonObjectBuilder
{
public:
    JsonObjectBuilder &add(const QString &key, const QString &value);
    JsonObjectBuilder &add(const QString &key, bool value);
    JsonObjectBuilder &add(const QString &key, int value);
    JsonObjectBuilder &add(const QString &key, qint64 value);
    JsonObjectBuilder &add(const QString &key, double value);
    JsonObjectBuilder &add(const QString &key, std::nullptr_t);
    JsonObjectBuilder &add(const QString &key, const JsonObjectBuilder &nested);
    /// Arrays and plain objects; a nested QJsonObject keeps Qt's sorted key order.
    JsonObjectBuilder &add(const QString &key, const QJsonValue &value);
    // A bare string literal would otherwise turn into a bool: use u"..."_s.
    JsonObjectBuilder &add(const QString &key, const char *) = delete;
    JsonObjectBuilder &add(const QString &key, const char16_t *) = delete;

    [[nodiscard]] bool isEmpty() const { return _entries.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _entries.size(); }
    [[nodiscard]] QStringList keys() const;
    [[nodiscard]] bool contains(const QString &key) const;
    /// The value under the key (a nested builder as a QJsonObject); undefined when absent.
    [[nodiscard]] QJsonValue value(const QString &key) const;

    /// Compact JSON text, keys in insertion order.
    [[nodiscard]] QByteArray toJson() const;
    /// The same content as a QJsonObject (keys sorted), for callers that only read values.
    [[nodiscard]] QJsonObject toJsonObject() const;

private:
    struct Entry
    {
        QString key;
        QJsonValue value;
        std::optional<QByteArray> nestedJson; // set for a nested builder, which keeps its order
    };
    JsonObjectBuilder &put(const QString &key, QJsonValue value, std::optional<QByteArray> nested = {});

    QList<Entry> _entries;
};

} // namespace tovira
