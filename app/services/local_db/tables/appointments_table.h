#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_APPOINTMENTS_TABLE_COLUMNS(X)                                                                 \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field)                                                            \
    X(scheduledAt, DateTime, NotNull, NoDefault, Field)                                                      \
    X(status, Text, NotNull, Default(u"scheduled"_s), Field)                                                 \
    X(reason, Text, Nullable, NoDefault, Field)                                                              \
    X(notes, Text, Nullable, NoDefault, Field)                                                               \
    X(doctorName, Text, Nullable, NoDefault, Field)                                                          \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(AppointmentsTable, TOVIRA_APPOINTMENTS_TABLE_COLUMNS)

} // namespace tovira
