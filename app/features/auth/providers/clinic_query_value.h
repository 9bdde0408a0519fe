#pragma once

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/live_query_value.h"

#include <memory>
#include <optional>

namespace tovira {

/// The value of a live-list provider over the signed-in clinic: empty while there is none (the
/// repository, and so the database, is then not made), else every result of
/// `query(repository, clinicId)`.
template<class T, class Repository, class F>
AsyncValue<T> followClinicQuery(Ref &ref, const Provider<std::shared_ptr<Repository>> &repository, F query)
{
    const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
    if (!clinicId)
        return AsyncValue<T>::data({});
    return followLiveQuery(ref, query(*ref.watch(repository), *clinicId));
}

} // namespace tovira
