#pragma once

namespace tovira {

/// Direction of an ordering, shared by the local query layer and the backend query builder.
enum class SortOrder { Ascending, Descending };

} // namespace tovira
