#pragma once

#include "core/utils/date_time.h"
#include "services/pdf/pdf_layout.h"

#include <QColor>
#include <QLocale>
#include <QString>

// Colours, text styles and date texts shared by the printed documents.
namespace tovira::pdf {

inline const QColor labelGrey { 0x61, 0x61, 0x61 };
inline const QColor dashGrey { 0x9E, 0x9E, 0x9E };
inline const QColor footerGrey { 0x75, 0x75, 0x75 };

[[nodiscard]] inline TextStyle plain(qreal size)
{
    return { size, false, Qt::black };
}
[[nodiscard]] inline TextStyle bold(qreal size)
{
    return { size, true, Qt::black };
}
[[nodiscard]] inline TextStyle grey(qreal size)
{
    return { size, false, labelGrey };
}

[[nodiscard]] inline const QLocale &documentLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

/// A date-time in a fixed en_US pattern, on the wall clock of the value as held.
[[nodiscard]] inline QString formatDate(const DateTime &value, const QString &pattern)
{
    return documentLocale().toString(value.toQDateTime(), pattern);
}

[[nodiscard]] inline QString formatDay(QDate day, const QString &pattern)
{
    return documentLocale().toString(day, pattern);
}

inline void append(std::vector<NodePtr> &to, std::initializer_list<NodePtr> nodes)
{
    to.insert(to.end(), nodes);
}

/// True for a text that is present and not empty.
[[nodiscard]] inline bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace tovira::pdf
