#pragma once

#include "platform/providers/provider_container.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/sql/live_query.h"

#include <memory>

namespace tovira {

/// The value of a live-list provider: loading, then every result of the live query (or its
/// failure) for as long as the provider's value lives.
template<class T>
AsyncValue<T> followLiveQuery(Ref &ref, const LiveQuery<T> &query)
{
    auto subscription = std::make_shared<Subscription>(
        query.listen([ref](const T &value) mutable { ref.set(AsyncValue<T>::data(value)); },
            [ref](std::exception_ptr error) mutable { ref.set(AsyncValue<T>::failure(std::move(error))); }));
    ref.onDispose([subscription] { subscription->cancel(); });
    return AsyncValue<T>::loading();
}

/// The value of a paged-list provider: loading, then the rows read so far after every write and
/// every page read (or the failure) for as long as the provider's value lives.
template<class Row>
AsyncValue<ListPage<Row>> followLiveQuery(Ref &ref, const PagedLiveQuery<Row> &query)
{
    auto subscription = std::make_shared<Subscription>(query.listen(
        [ref](const ListPage<Row> &value) mutable { ref.set(AsyncValue<ListPage<Row>>::data(value)); },
        [ref](std::exception_ptr error) mutable {
            ref.set(AsyncValue<ListPage<Row>>::failure(std::move(error)));
        }));
    ref.onDispose([subscription] { subscription->cancel(); });
    return AsyncValue<ListPage<Row>>::loading();
}

/// A derived provider's value: the source's loading or failure, else the converted value.
template<class T, class U, class F>
AsyncValue<U> mapAsyncValue(const AsyncValue<T> &source, F convert)
{
    if (source.hasError())
        return AsyncValue<U>::failure(source.error());
    if (source.isLoading())
        return AsyncValue<U>::loading();
    return AsyncValue<U>::data(convert(source.value()));
}

} // namespace tovira
