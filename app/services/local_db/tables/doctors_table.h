#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_DOCTORS_TABLE_COLUMNS(X)                                                                      \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(fullName, Text, NotNull, NoDefault, Field, sent)                                                       \
    X(specialization, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                      \
    X(qualification, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                       \
    X(phone, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(email, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(isActive, Boolean, NotNull, Default(true), Field, sent)                                                \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(DoctorsTable, TOVIRA_DOCTORS_TABLE_COLUMNS)

} // namespace tovira
