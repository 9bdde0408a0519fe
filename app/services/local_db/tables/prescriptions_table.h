#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(visitId, Text, NotNull, NoDefault)                                                                     \
    X(patientId, Text, NotNull, NoDefault)                                                                   \
    X(doctorId, Text, Nullable, NoDefault)                                                                   \
    X(prescriptionDate, DateTime, NotNull, NoDefault)                                                        \
    X(instructions, Text, Nullable, NoDefault)                                                               \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionsTable, TOVIRA_PRESCRIPTIONS_TABLE_COLUMNS)

} // namespace tovira
