#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_DOCTORS_TABLE_COLUMNS(X)                                                                      \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(fullName, Text, NotNull, NoDefault, Field)                                                             \
    X(specialization, Text, Nullable, NoDefault, Field)                                                      \
    X(qualification, Text, Nullable, NoDefault, Field)                                                       \
    X(phone, Text, Nullable, NoDefault, Field)                                                               \
    X(email, Text, Nullable, NoDefault, Field)                                                               \
    X(isActive, Boolean, NotNull, Default(true), Field)                                                      \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(DoctorsTable, TOVIRA_DOCTORS_TABLE_COLUMNS)

} // namespace tovira
