#pragma once

#include "services/local_db/sql/table_macros.h"

// What the pushes of a synchronised row sent since its last answer, one row each, until an
// answer is written back into the row: the backend may hold any of them, and its echo must be
// known for the device's own after a restart too. The backend's time of the answered one.
#define TOVIRA_SENT_PUSHES_TABLE_COLUMNS(X)                                                                  \
    X(entityTable, Text, NotNull, NoDefault)                                                                 \
    X(entityId, Text, NotNull, NoDefault)                                                                    \
    X(sentColumns, Text, NotNull, NoDefault)                                                                 \
    X(sentContent, Text, NotNull, NoDefault)                                                                 \
    X(storedAt, DateTime, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(SentPushesTable, TOVIRA_SENT_PUSHES_TABLE_COLUMNS)

} // namespace tovira
