#pragma once

#include "platform/providers/list_page.h"
#include "services/local_db/sql/list_rows.h"
#include "services/local_db/sql/subscription.h"

#include <QList>
#include <QSet>
#include <QString>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace tovira {

class SqlDatabase;
struct FollowedListShape;

/// A paged live list whatever the type of its rows: the listening and the paged reads are
/// compiled once here, and PagedLiveQuery only names the type.
class PagedFeed
{
public:
    /// The rows read so far (a QList of the rows' type) and what ListPage gives with them.
    struct Page
    {
        std::any rows;
        bool complete = true;
        std::shared_ptr<ListPager> pager;
    };

    PagedFeed(SqlDatabase *database, QSet<QString> tables, std::shared_ptr<const FollowedListShape> shape,
        std::shared_ptr<const ListRows> rows);

    [[nodiscard]] Subscription listen(
        std::function<void(const Page &)> onData, std::function<void(std::exception_ptr)> onError) const;

private:
    SqlDatabase *_database;
    QSet<QString> _tables;
    std::shared_ptr<const FollowedListShape> _shape;
    std::shared_ptr<const ListRows> _rows;
};

/// A live list read a page at a time: each listener gets the rows read so far (ListPage) when it
/// starts, after every write to a table the list reads, and when its pager wants more. The query's
/// last ordering column must be the main table's key, so that the order is total.
///
/// Each listener's read takes the first rows of the query in its order, as many as the pager
/// wants, and the next ones after the last row read (by its ordering values, the last of which
/// is the row's key) when it wants more; a list of any length costs a page to open. A write
/// re-reads the rows written when they keep their place among the rows read, else the rows read
/// so far: never the rest of the list. The ordering columns must not be NULL.
template<class Row>
class PagedLiveQuery
{
public:
    using Decode = RowDecode<Row>;

    explicit PagedLiveQuery(FollowedListSource<Row> source)
        : _source(std::move(source))
        , _feed(_source.database, _source.tables, _source.shape, listRowsOf<Row>(_source.decode))
    {
    }

    [[nodiscard]] Subscription listen(std::function<void(const ListPage<Row> &)> onData,
        std::function<void(std::exception_ptr)> onError = {}) const
    {
        std::function<void(const PagedFeed::Page &)> delivered;
        if (onData) {
            delivered = [onData = std::move(onData)](const PagedFeed::Page &page) {
                onData(ListPage<Row> { std::any_cast<const QList<Row> &>(page.rows), page.complete, page.pager });
            };
        }
        return _feed.listen(std::move(delivered), std::move(onError));
    }

    /// The same list with each row converted as it is read.
    template<RowConversion F>
    [[nodiscard]] auto mapEach(F convert) const
    {
        using U = std::decay_t<std::invoke_result_t<F &, Row &&>>;
        typename PagedLiveQuery<U>::Decode decode
            = [decodeRow = _source.decode, convert](
                  const SqlValue *values) mutable { return std::invoke(convert, decodeRow(values)); };
        return PagedLiveQuery<U>(
            FollowedListSource<U> { _source.database, _source.tables, _source.shape, std::move(decode) });
    }

private:
    FollowedListSource<Row> _source;
    PagedFeed _feed;
};

} // namespace tovira
