#pragma once

#include "services/local_db/sql/sql_value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace tovira {

/// The column names of one result, shared by its rows.
struct SqlResultColumns
{
    QList<QString> names;
    QHash<QString, int> indexByName;
};

/// One result row: raw values in result order, reachable by position or by result column name.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const SqlResultColumns> columns, std::vector<SqlValue> values)
        : _columns(std::move(columns))
        , _values(std::move(values))
    {
    }

    [[nodiscard]] int size() const { return int(_values.size()); }
    [[nodiscard]] const SqlValue &at(int index) const { return _values.at(size_t(index)); }
    [[nodiscard]] const SqlValue *data() const { return _values.data(); }
    /// The value under a result column name; NULL when the result has no such column.
    [[nodiscard]] const SqlValue &value(const QString &name) const
    {
        static const SqlValue missing;
        const auto it = _columns->indexByName.constFind(name);
        return it == _columns->indexByName.cend() ? missing : _values.at(size_t(*it));
    }
    [[nodiscard]] bool contains(const QString &name) const { return _columns->indexByName.contains(name); }
    [[nodiscard]] const QList<QString> &columnNames() const { return _columns->names; }

private:
    std::shared_ptr<const SqlResultColumns> _columns;
    std::vector<SqlValue> _values;
};

} // namespace tovira
