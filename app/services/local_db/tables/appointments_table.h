#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_APPOINTMENTS_TABLE_COLUMNS(X)                                                                 \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(patientId, Text, NotNull, NoDefault)                                                                   \
    X(scheduledAt, DateTime, NotNull, NoDefault)                                                             \
    X(status, Text, NotNull, Default(u"scheduled"_s))                                                        \
    X(reason, Text, Nullable, NoDefault)                                                                     \
    X(notes, Text, Nullable, NoDefault)                                                                      \
    X(doctorName, Text, Nullable, NoDefault)                                                                 \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(AppointmentsTable, TOVIRA_APPOINTMENTS_TABLE_COLUMNS)

} // namespace tovira
