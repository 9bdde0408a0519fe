#pragma once

#include <QList>

#include <atomic>
#include <functional>
#include <memory>

namespace tovira {

/// How many rows of a paged list its listener wants: a view scrolled near the end of the rows it
/// has asks for more. Made per listener; asked on the interface thread, read where the list is
/// read.
class ListPager
{
public:
    /// The rows read at first and added by each request.
    static constexpr qsizetype pageRows = 100;

    /// At least `rows` rows wanted; the list reads the next ones soon when it has fewer.
    void want(qsizetype rows)
    {
        if (rows <= _wanted.load())
            return;
        _wanted.store(rows);
        if (_poke)
            _poke();
    }
    [[nodiscard]] qsizetype wanted() const { return _wanted.load(); }
    /// What makes the list run again (its listener's trigger).
    void setPoke(std::function<void()> poke) { _poke = std::move(poke); }

private:
    std::atomic<qsizetype> _wanted { pageRows };
    std::function<void()> _poke;
};

/// The rows of a paged list read so far, in the list's order, from its first row on.
template<class Row>
struct ListPage
{
    QList<Row> rows;
    /// `rows` holds every row of the query: there is nothing more to ask for.
    bool complete = true;
    std::shared_ptr<ListPager> pager;
};

} // namespace tovira
