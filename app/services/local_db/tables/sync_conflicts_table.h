#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_SYNC_CONFLICTS_TABLE_COLUMNS(X)                                                               \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(entityTable, Text, NotNull, NoDefault)                                                                 \
    X(entityId, Text, NotNull, NoDefault)                                                                    \
    X(localSnapshotJson, Text, NotNull, NoDefault)                                                           \
    X(remoteSnapshotJson, Text, NotNull, NoDefault)                                                          \
    X(resolvedAt, DateTime, NotNull, NoDefault)                                                              \
    X(resolution, Text, NotNull, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(SyncConflictsTable, TOVIRA_SYNC_CONFLICTS_TABLE_COLUMNS)

} // namespace tovira
