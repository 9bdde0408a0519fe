#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PATIENTS_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientNumber, Text, Nullable, NoDefault, Field)                                                       \
    X(fullName, Text, NotNull, NoDefault, Field)                                                             \
    X(mobile, Text, NotNull, NoDefault, Field)                                                               \
    X(cnic, Text, Nullable, NoDefault, Field)                                                                \
    X(dateOfBirth, DateTime, Nullable, NoDefault, Field)                                                     \
    X(age, Integer, Nullable, NoDefault, Field)                                                              \
    X(gender, Text, Nullable, NoDefault, Field)                                                              \
    X(bloodGroup, Text, Nullable, NoDefault, Field)                                                          \
    X(address, Text, Nullable, NoDefault, Field)                                                             \
    X(allergies, Text, Nullable, NoDefault, Field)                                                           \
    X(emergencyContact, Text, Nullable, NoDefault, Field)                                                    \
    X(notes, Text, Nullable, NoDefault, Field)                                                               \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PatientsTable, TOVIRA_PATIENTS_TABLE_COLUMNS)

} // namespace tovira
