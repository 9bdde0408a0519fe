#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_APPOINTMENTS_TABLE_COLUMNS(X)                                                                 \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(scheduledAt, DateTime, NotNull, NoDefault, Field, utcTime)                                             \
    X(status, Text, NotNull, Default(u"scheduled"_s), Field, sent)                                           \
    X(reason, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                              \
    X(notes, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(doctorName, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                          \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(AppointmentsTable, TOVIRA_APPOINTMENTS_TABLE_COLUMNS)

} // namespace tovira
