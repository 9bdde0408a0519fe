#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovira::standin {

class PgConnection;

/// The tables, columns and functions of the exposed schema: the only identifiers that
/// requests may name.
class SchemaCatalog
{
public:
    struct Column
    {
        QString name;
        QString type; ///< as format_type() writes it, e.g. "timestamp with time zone"
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        QStringList primaryKey;
        [[nodiscard]] const Column *column(const QString &name) const;
    };
    struct Function
    {
        QString name;
        QStringList argumentNames;
        QStringList argumentTypes;
        bool returnsVoid = false;
        bool returnsSet = false;
        bool returnsComposite = false;
    };

    void load(PgConnection &connection);

    [[nodiscard]] const Table *table(const QString &name) const;
    /// The overload of `name` whose parameters are exactly `arguments`, in any order.
    [[nodiscard]] const Function *function(const QString &name, const QStringList &arguments) const;

private:
    QHash<QString, Table> _tables;
    QHash<QString, QList<Function>> _functions;
};

/// Quotes an identifier taken from the catalog for use in SQL text.
[[nodiscard]] QByteArray quoteIdent(const QString &name);

} // namespace tovira::standin
