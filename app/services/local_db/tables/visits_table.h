#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_VISITS_TABLE_COLUMNS(X)                                                                       \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(doctorId, Text, Nullable, NoDefault, Field, presentOrNull)                                             \
    X(visitDate, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(chiefComplaint, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                      \
    X(symptoms, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                            \
    X(diagnosis, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                           \
    X(bloodPressure, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                       \
    X(pulse, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(temperature, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                         \
    X(oxygenSaturation, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                    \
    X(weight, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                              \
    X(height, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                              \
    X(doctorNotes, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                         \
    X(followUpDate, DateTime, Nullable, NoDefault, Field, dateOrNull)                                        \
    X(visitType, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                           \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(VisitsTable, TOVIRA_VISITS_TABLE_COLUMNS)

} // namespace tovira
