#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tovira {

/// What the backend's number columns hold, and which record columns have each type. A value
/// past these limits is stored locally but refused by every push, so forms check against them.
/// A test reads the backend schema's migrations against this table, so the two stay in step.
class ColumnLimits
{
public:
    enum class Kind {
        /// `integer`: counts, stock, quantities, age.
        integer,
        /// `numeric(12,2)`: money.
        money,
    };

    struct Column
    {
        QString table;
        QString column;
        Kind kind;
    };

    static constexpr qint64 integerMin = -2'147'483'648LL;
    static constexpr qint64 integerMax = 2'147'483'647LL;
    static constexpr int moneyPrecision = 12;
    static constexpr int moneyScale = 2;
    /// 10^(precision - scale) - 10^-scale, in cents.
    static constexpr qint64 moneyMaxCents = 999'999'999'999LL;
    static constexpr double moneyMax = 9'999'999'999.99;
    /// The longest text a synchronised column takes from the backend: far past anything typed
    /// into a form (a note of some thirty pages), short of what would swamp a page of rows.
    static constexpr qsizetype textMaxChars = 100'000;

    /// Every number column of the synchronised record tables.
    [[nodiscard]] static const QList<Column> &columns();
    /// The column type as the schema writes it: "integer" or "numeric(12, 2)".
    [[nodiscard]] static QString sqlType(Kind kind);

    [[nodiscard]] static bool holdsInteger(qint64 value);
    /// A finite amount that, rounded to cents as the backend stores it, fits a money column.
    [[nodiscard]] static bool holdsMoney(double amount);
    /// The amount has no digits past the paisa (two decimals), which the column would round away.
    [[nodiscard]] static bool wholePaisa(double amount);
    /// The trimmed text read as a whole number an integer column holds; none for any other text.
    [[nodiscard]] static std::optional<qint64> wholeNumber(const QString &text);
    /// The trimmed text is written as a whole number (digits after an optional sign) that an
    /// integer column cannot hold, however many digits it has.
    [[nodiscard]] static bool pastIntegerColumn(const QString &text);
    /// The trimmed text is written as a decimal number that is no plain whole number ("12.5",
    /// "0.001", "1e-3", "3.0"): reading it as a whole number would quietly store something else.
    [[nodiscard]] static bool decimalNotWhole(const QString &text);
    /// The trimmed text read as a decimal number a money column holds as it is: none for any other
    /// text ("NaN", "inf", amounts past the column, and 0.001 or "1e-3", which have more than two
    /// decimals once read, included).
    [[nodiscard]] static std::optional<double> money(const QString &text);
    /// Why the trimmed text, a finite number, is no amount a money column holds: "at most two
    /// decimals" or the column's maximum; empty for any other text, and for an amount it holds.
    [[nodiscard]] static QString moneyRefusal(const QString &text);
    /// The largest amount a money column holds, as forms write it: "9,999,999,999.99".
    [[nodiscard]] static QString moneyMaxText();
};

} // namespace tovira
