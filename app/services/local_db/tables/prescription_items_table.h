#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(prescriptionId, Text, NotNull, NoDefault, Field, sent)                                                 \
    X(medicineId, Text, Nullable, NoDefault, Field, whenPresent)                                             \
    X(medicineNameSnapshot, Text, NotNull, NoDefault, Field, sent)                                           \
    X(strengthSnapshot, Text, Nullable, NoDefault, Field, whenPresent)                                       \
    X(dosage, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                              \
    X(frequency, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                           \
    X(duration, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                            \
    X(durationUnit, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                        \
    X(route, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(instructions, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                        \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(lineSeq, Integer, Nullable, NoDefault, Field, notSent)                                                 \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionItemsTable, TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS)

} // namespace tovira
