#pragma once

#include "platform/providers/list_page.h"
#include "platform/providers/record_list_model.h"

#include <memory>

namespace tovira {

/// A list model over a paged list: it shows the rows read so far and asks for the next page as
/// a view scrolls near their end (canFetchMore, fetchMore), so that a list of any length opens
/// at the cost of one page and scrolling on reaches every row.
template<class Record>
class PagedRecordListModelOf : public RecordListModelOf<Record>
{
public:
    using RecordListModelOf<Record>::RecordListModelOf;
    /// A whole list's value, as the unpaged providers give it.
    using RecordListModelOf<Record>::setValue;

    /// A provider's value: a loading or failed value keeps the rows shown so far.
    void setValue(const AsyncValue<ListPage<Record>> &value)
    {
        if (value.hasValue()) {
            _pager = value.value().pager;
            _complete = value.value().complete;
            this->setRows(value.value().rows);
        }
        this->followStatus(value);
    }

    /// Whether rows beyond those shown remain to be read.
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && !_complete && _pager;
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (canFetchMore(parent))
            _pager->want(qsizetype(this->rowCount()) + ListPager::pageRows);
    }

private:
    std::shared_ptr<ListPager> _pager;
    bool _complete = true;
};

} // namespace tovira
