#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_SYNC_META_TABLE_COLUMNS(X)                                                                    \
    X(entityTable, Text, NotNull, NoDefault)                                                                 \
    X(lastPulledAt, DateTime, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(SyncMetaTable, TOVIRA_SYNC_META_TABLE_COLUMNS)

} // namespace tovira
