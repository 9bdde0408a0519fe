#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PATIENTS_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientNumber, Text, Nullable, NoDefault, Field, notSent)                                              \
    X(fullName, Text, NotNull, NoDefault, Field, sent)                                                       \
    X(mobile, Text, NotNull, NoDefault, Field, sent)                                                         \
    X(cnic, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                                \
    X(dateOfBirth, DateTime, Nullable, NoDefault, Field, dateOrNull)                                         \
    X(age, Integer, Nullable, NoDefault, Field, presentOrNull)                                               \
    X(gender, Text, Nullable, NoDefault, Field, presentOrNull)                                               \
    X(bloodGroup, Text, Nullable, NoDefault, Field, presentOrNull)                                           \
    X(address, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                             \
    X(allergies, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                           \
    X(emergencyContact, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                    \
    X(notes, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PatientsTable, TOVIRA_PATIENTS_TABLE_COLUMNS)

} // namespace tovira
