/*
 * Prints Qt strings, byte arrays and string lists as readable text in gtest failure messages.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Readable gtest output for Qt values (found by argument-dependent lookup).
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
// Single quotes tell a byte array from a string, which is printed in double quotes.
inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << '\'' << value.toStdString() << '\'';
}
inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE
