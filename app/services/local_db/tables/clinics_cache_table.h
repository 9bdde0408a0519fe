#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_CLINICS_CACHE_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(name, Text, NotNull, NoDefault)                                                                        \
    X(inviteCode, Text, NotNull, NoDefault)                                                                  \
    X(isActive, Boolean, NotNull, Default(true))                                                             \
    X(lastSuccessfulSyncAt, DateTime, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(ClinicsCacheTable, TOVIRA_CLINICS_CACHE_TABLE_COLUMNS)

} // namespace tovira
