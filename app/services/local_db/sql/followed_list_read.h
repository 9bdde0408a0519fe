#pragma once

#include "services/local_db/sql/list_rows.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/sql/written_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;

namespace tovira {

class SqlConnection;

/// The threads that make a long followed list's rows while its statement steps on.
[[nodiscard]] QThreadPool *followedListPieces();

/// The query of a followed list, whatever its rows become.
struct FollowedListShape
{
    /// What follows SELECT up to the filter: the main row's key, the main row's reference to the
    /// joined row (or NULL), the ordering values, the columns a row is decoded from, then FROM.
    QString selected;
    SqlExpression filter;
    QString orderAndLimit;
    bool limited = false;
    /// The LIMIT's count, when there is one.
    std::optional<int> rowLimit;
    int orderColumns = 0;
    /// The ordering columns by name, and whether each sorts descending.
    QStringList orderNames;
    QList<bool> orderDescending;
    QString mainTable;
    QString mainKey;
    /// The joined table and the main table's column that refers to its key.
    std::optional<std::pair<QString, QString>> joined;
};

/// Reads the list's rows whose `column` holds one of `keys`, as the list's query gives them: each
/// row's values follow one that is not 0 when the list's filter keeps the row.
void forEachKeyedRow(SqlConnection &connection, const FollowedListShape &shape, const QString &column,
    const QSet<QString> &keys, const std::function<void(const SqlValue *values, bool kept)> &onRow);

/// Where a followed list's row comes from: its key, and its reference to the joined row.
struct FollowedEntry
{
    QString key;
    QString reference;
};

/// One listener's read of a live list that follows the rows written. The first run reads the
/// whole list. A later run whose writes named their rows (by primary key) reads only those rows
/// again and takes them in place: a row changed where its ordering values are unchanged, a row
/// gone. Anything else (a row that is new to the list or changes place, a write that named no
/// rows, a list with a limit losing a row) reads the whole list again. Either way the result is
/// the list the whole query gives, up to the order of rows with equal ordering values.
///
/// `rows` makes the list rows from a row's columns; it decodes only the rows read, so a
/// conversion folded into it (LiveQuery::mapEach) runs for the written rows alone. It decodes
/// on several threads at once over a long list, so it must not change shared state; the
/// conversions folded in are RowConversions for that reason.
class FollowedListRead
{
public:
    FollowedListRead(std::shared_ptr<const FollowedListShape> shape, std::shared_ptr<const ListRows> rows);
    ~FollowedListRead();

    /// The list (a QList of the rows' type).
    std::any run(SqlConnection &connection, const WrittenRows &written);

private:
    [[nodiscard]] std::vector<SqlValue>::iterator storedOrder(qsizetype at);
    void readAll(SqlConnection &connection);
    [[nodiscard]] QHash<QString, qsizetype> placesOf(const QSet<QString> &keys) const;
    bool patch(SqlConnection &connection, const WrittenRows &written);

    std::shared_ptr<const FollowedListShape> _shape;
    std::shared_ptr<const ListRows> _prototype;
    bool _read = false;
    std::shared_ptr<ListRows> _rows;
    std::vector<FollowedEntry> _entries;
    std::vector<SqlValue> _orders;
};

} // namespace tovira
