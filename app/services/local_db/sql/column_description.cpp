/*
 * Turns a column's declaration into SQL text: the constructor copies the spec and builds any CHECK
 * once, and definition() joins type, nullability, default and that CHECK, with names going through
 * quoteIdentifier().
 */
#include "services/local_db/sql/column_description.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString snakeCaseOf(QStringView fieldName)
{
    QString result;
    result.reserve(fieldName.size() + 4);
    for (const QChar c : fieldName) {
        // Each capital gets its own underscore, so "userID" gives "user_i_d"; a leading capital
        // gets none.
        if (c.isUpper()) {
            if (!result.isEmpty())
                result += u'_';
            result += c.toLower();
        } else {
            result += c;
        }
    }
    return result;
}

QString quoteIdentifier(QStringView identifier)
{
    QString escaped = identifier.toString();
    // A quote inside the name is doubled so that it can't end the identifier early: a"b becomes
    // "a""b".
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

ColumnDescription::ColumnDescription(const ColumnSpec &spec, QString tableName)
    : _name(spec.sqlName)
    , _tableName(std::move(tableName))
    , _nullable(spec.nullability == Nullability::Nullable)
    , _kind(spec.kind)
    , _defaultValue(spec.defaultValue)
    , _fieldName(spec.fieldName)
{
    // The column's type is plain INTEGER, so this CHECK is what keeps out other numbers; NULL
    // still passes it.
    if (_kind == ColumnKind::Boolean)
        _check = u"CHECK ("_s + quoteIdentifier(_name) + u" IN (0, 1))"_s;
}

QString ColumnDescription::sqlType() const
{
    switch (_kind) {
    case ColumnKind::Text:
        return u"TEXT"_s;
    case ColumnKind::Real:
        return u"REAL"_s;
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime:
        break;
    }
    return u"INTEGER"_s;
}

QString ColumnDescription::definition() const
{
    QString text = quoteIdentifier(_name) + u' ' + sqlType() + (_nullable ? u" NULL"_s : u" NOT NULL"_s);
    // The default is written in as a literal, since a column definition takes no bound values.
    if (_defaultValue)
        text += u" DEFAULT "_s + sqlLiteral(*_defaultValue);
    if (_check)
        text += u' ' + *_check;
    return text;
}

QString ColumnDescription::quotedName() const
{
    return quoteIdentifier(_name);
}

QString ColumnDescription::qualifiedName() const
{
    return quoteIdentifier(_tableName) + u'.' + quoteIdentifier(_name);
}

} // namespace tovira
