/*
 * Copies the names and types of the public schema from PostgreSQL's system catalogs into memory
 * and answers lookups from that copy. load must run before the lookups, which return null for an
 * unknown name. The pointers they return lead into the catalog's own containers, so a later load
 * leaves them dangling.
 */
#include "schema_catalog.h"

#include "pg_connection.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

const SchemaCatalog::Column *SchemaCatalog::Table::column(const QString &name) const
{
    for (const auto &c : columns) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

void SchemaCatalog::load(PgConnection &connection)
{
    _tables.clear();
    _functions.clear();
    // Gives one row per column; the left join keeps tables and views without a primary key.
    // Dropped columns stay in pg_attribute and must be filtered out. The null type modifier yields
    // "character varying" without a length, so casting a filter value to the type does not cut it
    // short.
    const PgResult columns = connection.exec(R"(
        select c.relname, a.attname, format_type(a.atttypid, null),
               coalesce(a.attnum = any (i.indkey), false)
        from pg_class c
        join pg_namespace n on n.oid = c.relnamespace
        join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
        left join pg_index i on i.indrelid = c.oid and i.indisprimary
        where n.nspname = 'public' and c.relkind in ('r', 'v')
        order by c.relname, a.attnum)");
    for (int r = 0; r < columns.rows(); ++r) {
        // The first row of a table creates its entry and later rows extend it, so primaryKey
        // follows column order, not index order.
        Table &table = _tables[columns.text(r, 0)];
        table.name = columns.text(r, 0);
        table.columns.append({ columns.text(r, 1), columns.text(r, 2) });
        if (columns.text(r, 3) == u"t"_s)
            table.primaryKey.append(columns.text(r, 1));
    }
    const PgResult functions = connection.exec(R"(
        select p.proname, array_to_string(coalesce(p.proargnames, '{}'), ','),
               array_to_string(array(select format_type(t, null) from unnest(p.proargtypes) t), ','),
               p.prorettype = 'void'::regtype, p.proretset,
               exists (select 1 from pg_type t where t.oid = p.prorettype and t.typtype = 'c')
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public' and p.prokind = 'f')");
    for (int r = 0; r < functions.rows(); ++r) {
        Function f;
        f.name = functions.text(r, 0);
        const QString names = functions.text(r, 1);
        const QString types = functions.text(r, 2);
        // Splitting empty text would give one empty item, and a function without parameters would
        // seem to have one.
        f.argumentNames = names.isEmpty() ? QStringList() : names.split(u',');
        f.argumentTypes = types.isEmpty() ? QStringList() : types.split(u',');
        f.returnsVoid = functions.text(r, 3) == u"t"_s;
        f.returnsSet = functions.text(r, 4) == u"t"_s;
        f.returnsComposite = functions.text(r, 5) == u"t"_s;
        if (f.argumentNames.size() != f.argumentTypes.size())
            continue; // unnamed parameters cannot be called with named arguments
        _functions[f.name].append(f);
    }
}

const SchemaCatalog::Table *SchemaCatalog::table(const QString &name) const
{
    const auto it = _tables.constFind(name);
    return it == _tables.cend() ? nullptr : &*it;
}

const SchemaCatalog::Function *SchemaCatalog::function(
    const QString &name, const QStringList &arguments) const
{
    const auto it = _functions.constFind(name);
    if (it == _functions.cend())
        return nullptr;
    // Compared as sets, so order does not matter, but a parameter with a default must be named
    // too. Among overloads with the same parameter names the first loaded is returned.
    const QSet<QString> wanted(arguments.cbegin(), arguments.cend());
    for (const auto &f : *it) {
        if (QSet<QString>(f.argumentNames.cbegin(), f.argumentNames.cend()) == wanted)
            return &f;
    }
    return nullptr;
}

// Doubles inner quotes, so a"b becomes "a""b". The quoting also stops PostgreSQL from folding the
// name to lower case.
QByteArray quoteIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return '"' + quoted.toUtf8() + '"';
}

} // namespace tovira::standin
