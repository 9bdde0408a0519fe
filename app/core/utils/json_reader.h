#pragma once

#include <QByteArrayView>
#include <QCborValue>
#include <QString>

#include <stdexcept>

namespace tovira {

/// JSON text that could not be read; the message says where.
class JsonParseError : public std::runtime_error
{
public:
    explicit JsonParseError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

/// Reads JSON text (RFC 8259) into CBOR values, which, unlike QJsonValue, keep a number
/// written as an integer (12) apart from one written with a fraction or exponent (12.0, 1e2)
/// and keep object keys in their order. An integer beyond 64 bits reads as a real. Backend
/// answers are read with it so that the records' reading rules can tell the two apart.
class JsonReader
{
public:
    /// Throws JsonParseError on malformed text, on invalid UTF-8 and beyond 256 levels of nesting.
    [[nodiscard]] static QCborValue parse(QByteArrayView json);
};

} // namespace tovira
