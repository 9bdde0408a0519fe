#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PROFILES_CACHE_TABLE_COLUMNS(X)                                                               \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(fullName, Text, NotNull, NoDefault)                                                                    \
    X(email, Text, NotNull, NoDefault)                                                                       \
    X(phone, Text, Nullable, NoDefault)                                                                      \
    X(role, Text, NotNull, NoDefault)                                                                        \
    X(isActive, Boolean, NotNull, Default(true))                                                             \
    X(darkMode, Boolean, NotNull, Default(false))                                                            \
    X(notificationsEnabled, Boolean, NotNull, Default(true))                                                 \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(cachedAt, DateTime, NotNull, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(ProfilesCacheTable, TOVIRA_PROFILES_CACHE_TABLE_COLUMNS)

} // namespace tovira
