#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PATIENTS_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(patientNumber, Text, Nullable, NoDefault)                                                              \
    X(fullName, Text, NotNull, NoDefault)                                                                    \
    X(mobile, Text, NotNull, NoDefault)                                                                      \
    X(cnic, Text, Nullable, NoDefault)                                                                       \
    X(dateOfBirth, DateTime, Nullable, NoDefault)                                                            \
    X(age, Integer, Nullable, NoDefault)                                                                     \
    X(gender, Text, Nullable, NoDefault)                                                                     \
    X(bloodGroup, Text, Nullable, NoDefault)                                                                 \
    X(address, Text, Nullable, NoDefault)                                                                    \
    X(allergies, Text, Nullable, NoDefault)                                                                  \
    X(emergencyContact, Text, Nullable, NoDefault)                                                           \
    X(notes, Text, Nullable, NoDefault)                                                                      \
    X(createdBy, Text, Nullable, NoDefault)                                                                  \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(PatientsTable, TOVIRA_PATIENTS_TABLE_COLUMNS)

} // namespace tovira
