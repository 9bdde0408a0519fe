#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_VISITS_TABLE_COLUMNS(X)                                                                       \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(patientId, Text, NotNull, NoDefault)                                                                   \
    X(doctorId, Text, Nullable, NoDefault)                                                                   \
    X(visitDate, DateTime, NotNull, NoDefault)                                                               \
    X(chiefComplaint, Text, Nullable, NoDefault)                                                             \
    X(symptoms, Text, Nullable, NoDefault)                                                                   \
    X(diagnosis, Text, Nullable, NoDefault)                                                                  \
    X(bloodPressure, Text, Nullable, NoDefault)                                                              \
    X(pulse, Text, Nullable, NoDefault)                                                                      \
    X(temperature, Text, Nullable, NoDefault)                                                                \
    X(oxygenSaturation, Text, Nullable, NoDefault)                                                           \
    X(weight, Text, Nullable, NoDefault)                                                                     \
    X(height, Text, Nullable, NoDefault)                                                                     \
    X(doctorNotes, Text, Nullable, NoDefault)                                                                \
    X(followUpDate, DateTime, Nullable, NoDefault)                                                           \
    X(visitType, Text, Nullable, NoDefault)                                                                  \
    X(createdBy, Text, Nullable, NoDefault)                                                                  \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(VisitsTable, TOVIRA_VISITS_TABLE_COLUMNS)

} // namespace tovira
