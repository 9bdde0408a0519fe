#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(visitId, Text, NotNull, NoDefault, Field, sent)                                                        \
    X(patientId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(doctorId, Text, Nullable, NoDefault, Field, presentOrNull)                                             \
    X(prescriptionDate, DateTime, NotNull, NoDefault, Field, isoTime)                                        \
    X(instructions, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                        \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionsTable, TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS)

} // namespace tovira
