#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(visitId, Text, NotNull, NoDefault, Field)                                                              \
    X(patientId, Text, NotNull, NoDefault, Field)                                                            \
    X(doctorId, Text, Nullable, NoDefault, Field)                                                            \
    X(prescriptionDate, DateTime, NotNull, NoDefault, Field)                                                 \
    X(instructions, Text, Nullable, NoDefault, Field)                                                        \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionsTable, TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS)

} // namespace tovira
