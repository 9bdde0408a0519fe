#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_VISITS_TABLE_COLUMNS(X)                                                                       \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field)                                                            \
    X(doctorId, Text, Nullable, NoDefault, Field)                                                            \
    X(visitDate, DateTime, NotNull, NoDefault, Field)                                                        \
    X(chiefComplaint, Text, Nullable, NoDefault, Field)                                                      \
    X(symptoms, Text, Nullable, NoDefault, Field)                                                            \
    X(diagnosis, Text, Nullable, NoDefault, Field)                                                           \
    X(bloodPressure, Text, Nullable, NoDefault, Field)                                                       \
    X(pulse, Text, Nullable, NoDefault, Field)                                                               \
    X(temperature, Text, Nullable, NoDefault, Field)                                                         \
    X(oxygenSaturation, Text, Nullable, NoDefault, Field)                                                    \
    X(weight, Text, Nullable, NoDefault, Field)                                                              \
    X(height, Text, Nullable, NoDefault, Field)                                                              \
    X(doctorNotes, Text, Nullable, NoDefault, Field)                                                         \
    X(followUpDate, DateTime, Nullable, NoDefault, Field)                                                    \
    X(visitType, Text, Nullable, NoDefault, Field)                                                           \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(VisitsTable, TOVIRA_VISITS_TABLE_COLUMNS)

} // namespace tovira
