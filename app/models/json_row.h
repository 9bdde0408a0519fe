#pragma once

#include "core/utils/date_time.h"

#include <QCborMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tovira {

/// A backend row that does not fit its record: a required key missing, a value of the wrong
/// JSON kind, or an unreadable time. The message names the key, never the value.
class JsonFormatError : public std::runtime_error
{
public:
    JsonFormatError(const QString &key, const QString &expected);
    [[nodiscard]] QString key() const { return _key; }

private:
    QString _key;
};

/// The reading rules shared by every record's fromJson. Each throws JsonFormatError when the
/// key's value breaks the rule. Rows come from JsonReader, so integers and reals stay apart.
class JsonRow
{
public:
    explicit JsonRow(const QCborMap &row)
        : _row(row)
    {
    }

    [[nodiscard]] QString requiredText(const QString &key) const;
    [[nodiscard]] std::optional<QString> optionalText(const QString &key) const;
    [[nodiscard]] QString textOr(const QString &key, const QString &fallback) const;
    [[nodiscard]] DateTime strictDateTime(const QString &key) const;
    /// Absent for absent, null or an unreadable text; a non-text fails.
    [[nodiscard]] std::optional<DateTime> lenientDateTime(const QString &key) const;
    /// "updated_at" when present and not null, else "created_at", read strictly.
    [[nodiscard]] DateTime updatedTime() const;
    /// Only a number written as an integer; 12.0 or 1e1 fails.
    [[nodiscard]] std::optional<qint64> optionalInteger(const QString &key) const;
    [[nodiscard]] bool flagOr(const QString &key, bool fallback) const;
    /// Any number, cut toward zero.
    [[nodiscard]] qint64 wholeOr(const QString &key, qint64 fallback) const;
    [[nodiscard]] std::optional<qint64> optionalWhole(const QString &key) const;
    [[nodiscard]] qint64 requiredWhole(const QString &key) const;
    [[nodiscard]] double realOr(const QString &key, double fallback) const;

private:
    [[nodiscard]] bool isMissing(const QString &key) const;
    [[nodiscard]] qint64 whole(const QString &key) const;

    QCborMap _row;
};

} // namespace tovira
