/*
 * Checks the table of number columns and their limits against the SQL migrations, and the
 * functions that read typed numbers against those limits. The schema is read from the migration
 * files with regular expressions and compared with the listed columns as a map from "table.column"
 * to type. The remaining tests derive the limits afresh and run texts at and just beyond them
 * through the parsers.
 */
#include "core/utils/column_limits.h"

#include "models/qt_print.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using tovira::ColumnLimits;

namespace {

/// "table.column" -> type of every integer and numeric column of the public tables, as the
/// backend schema's migrations create them.
QMap<QString, QString> schemaNumberColumns()
{
    QMap<QString, QString> found;
    const QDir dir(QStringLiteral(TOVIRA_SCHEMA_MIGRATIONS));
    // Sorted by name, so if two files create the same column the later file's type replaces the
    // earlier one in the map.
    const QStringList files = dir.entryList({ u"*.sql"_s }, QDir::Files, QDir::Name);
    // EXPECT and not ASSERT, here and below, because ASSERT returns without a value and this
    // function has to return the map.
    EXPECT_FALSE(files.isEmpty()) << dir.path().toStdString();
    // The body is matched lazily up to the first ");" that starts a line, so brackets inside a
    // column definition do not end the table early.
    static const QRegularExpression tableRe(
        u"create table public\\.(\\w+) \\((.*?)\\n\\);"_s, QRegularExpression::DotMatchesEverythingOption);
    // One column per line: indentation, name, type. The lookahead wants a space, a comma or the
    // end of the line after the type, so "integer[]" is not taken for an integer. A numeric type
    // is captured with its precision, as in "numeric(12,2)".
    static const QRegularExpression columnRe(
        u"^\\s+(\\w+) (integer|bigint|smallint|real|double precision|numeric(?:\\s*\\([^)]*\\))?)(?=[\\s,]|$)"_s,
        QRegularExpression::MultilineOption);
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString sql = QString::fromUtf8(file.readAll());
        for (auto table = tableRe.globalMatch(sql); table.hasNext();) {
            const auto t = table.next();
            for (auto column = columnRe.globalMatch(t.captured(2)); column.hasNext();) {
                const auto c = column.next();
                found.insert(t.captured(1) + u'.' + c.captured(1), c.captured(2));
            }
        }
    }
    return found;
}

TEST(ColumnLimits, TableMatchesTheBackendSchema)
{
    QMap<QString, QString> listed;
    // sqlType() has to spell a type exactly as the migrations do, since the two are compared as
    // strings.
    for (const ColumnLimits::Column &column : ColumnLimits::columns())
        listed.insert(column.table + u'.' + column.column, ColumnLimits::sqlType(column.kind));
    // Both ways: a listed column the schema changed, and a number column the table lacks.
    EXPECT_EQ(listed, schemaNumberColumns());
}

TEST(ColumnLimits, LimitsFollowFromTheColumnTypes)
{
    EXPECT_EQ(ColumnLimits::integerMax, std::numeric_limits<qint32>::max());
    EXPECT_EQ(ColumnLimits::integerMin, std::numeric_limits<qint32>::min());
    // Ten to the power of the precision is the first amount in cents with one digit too many, so
    // the maximum is one less, all nines. The 9999999999.99 accepted below is 999,999,999,999
    // cents, which is 12 digits.
    qint64 cents = 1;
    for (int i = 0; i < ColumnLimits::moneyPrecision; ++i)
        cents *= 10;
    EXPECT_EQ(ColumnLimits::moneyMaxCents, cents - 1);
    EXPECT_DOUBLE_EQ(ColumnLimits::moneyMax, double(cents - 1) / 100.0);
}

TEST(ColumnLimits, ReadsTypedNumbersWithinTheColumns)
{
    const struct
    {
        QString text;
        // An empty optional means the text is refused for that kind of column. The two are judged
        // apart: "2147483648" is one too large for an integer but still a valid amount.
        std::optional<qint64> whole;
        std::optional<double> money;
    } cases[] = {
        { u" 2147483647 "_s, 2147483647, 2147483647.0 },
        { u"2147483648"_s, std::nullopt, 2147483648.0 },
        { u"-2147483648"_s, -2147483648LL, -2147483648.0 },
        { u"-2147483649"_s, std::nullopt, -2147483649.0 },
        { u"99999999999"_s, std::nullopt, std::nullopt },
        { u"9999999999.99"_s, std::nullopt, 9999999999.99 },
        { u"-9999999999.99"_s, std::nullopt, -9999999999.99 },
        // Rounds to 10,000,000,000.00 in the column.
        { u"9999999999.995"_s, std::nullopt, std::nullopt },
        { u"10000000000"_s, std::nullopt, std::nullopt },
        { u"1e20"_s, std::nullopt, std::nullopt },
        { u"1e300"_s, std::nullopt, std::nullopt },
        { u"1e400"_s, std::nullopt, std::nullopt },
        { u"inf"_s, std::nullopt, std::nullopt },
        { u"NaN"_s, std::nullopt, std::nullopt },
        { u"abc"_s, std::nullopt, std::nullopt },
        { u""_s, std::nullopt, std::nullopt },
        // The column holds two decimals: more, once the text is read, would be rounded there.
        { u"0.001"_s, std::nullopt, std::nullopt },
        { u"0.004"_s, std::nullopt, std::nullopt },
        { u"0.005"_s, std::nullopt, std::nullopt },
        { u"1e-3"_s, std::nullopt, std::nullopt },
        { u"1.999"_s, std::nullopt, std::nullopt },
        { u"12.345"_s, std::nullopt, std::nullopt },
        { u"-0.001"_s, std::nullopt, std::nullopt },
        { u"9999999999.991"_s, std::nullopt, std::nullopt },
        { u"0.01"_s, std::nullopt, 0.01 },
        { u"0.29"_s, std::nullopt, 0.29 },
        { u"12.34"_s, std::nullopt, 12.34 },
        { u"1.50"_s, std::nullopt, 1.5 },
        { u"2.000"_s, std::nullopt, 2.0 },
        { u"1e-2"_s, std::nullopt, 0.01 },
        { u"1e3"_s, std::nullopt, 1000.0 },
        { u"0.00"_s, std::nullopt, 0.0 },
    };
    // Extra decimals are refused, not rounded, unless they are zeros: "2.000" gives 2.0 but
    // "1.999" gives nothing. Exponents are allowed for money, so "1e3" is 1000, yet it is no whole
    // number here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ColumnLimits::wholeNumber(c.text), c.whole);
        // Compares doubles exactly, so an amount must come back as the very value its literal has.
        // 0.29 is a telling case: times 100 it is slightly below 29 in binary, and cutting it off
        // would lose a cent.
        EXPECT_EQ(ColumnLimits::money(c.text), c.money);
    }
    // Holds for plain whole numbers outside the 32-bit range, with spaces or a sign allowed. The
    // 24-digit text would not fit 64 bits either and must still be recognised.
    for (const QString &past :
        { u"2147483648"_s, u"-2147483649"_s, u" +99999999999 "_s, u"123456789012345678901234"_s })
        EXPECT_TRUE(ColumnLimits::pastIntegerColumn(past)) << past.toStdString();
    // Values within range, texts with a point or exponent and texts that are no number all answer
    // false.
    for (const QString &other : { u"2147483647"_s, u"-3"_s, u"abc"_s, u"1e20"_s, u"12.5"_s, u""_s })
        EXPECT_FALSE(ColumnLimits::pastIntegerColumn(other)) << other.toStdString();
    // The written form decides, not the value: "3.0" and "1e3" are whole in value but count as
    // decimals because of the point or the exponent.
    for (const QString &fraction :
        { u"12.5"_s, u" 0.001 "_s, u"1e-3"_s, u"3.0"_s, u".5"_s, u"-2.5"_s, u"1e3"_s })
        EXPECT_TRUE(ColumnLimits::decimalNotWhole(fraction)) << fraction.toStdString();
    // A point alone is not enough: "1.2.3" is no number, so it is not a decimal either.
    for (const QString &other : { u"12"_s, u" -3 "_s, u"abc"_s, u"NaN"_s, u"inf"_s, u""_s, u"1.2.3"_s })
        EXPECT_FALSE(ColumnLimits::decimalNotWhole(other)) << other.toStdString();
}

} // namespace
