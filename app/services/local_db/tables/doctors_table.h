#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_DOCTORS_TABLE_COLUMNS(X)                                                                      \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(fullName, Text, NotNull, NoDefault)                                                                    \
    X(specialization, Text, Nullable, NoDefault)                                                             \
    X(qualification, Text, Nullable, NoDefault)                                                              \
    X(phone, Text, Nullable, NoDefault)                                                                      \
    X(email, Text, Nullable, NoDefault)                                                                      \
    X(isActive, Boolean, NotNull, Default(true))                                                             \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(DoctorsTable, TOVIRA_DOCTORS_TABLE_COLUMNS)

} // namespace tovira
