#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(prescriptionId, Text, NotNull, NoDefault, Field)                                                       \
    X(medicineId, Text, Nullable, NoDefault, Field)                                                          \
    X(medicineNameSnapshot, Text, NotNull, NoDefault, Field)                                                 \
    X(strengthSnapshot, Text, Nullable, NoDefault, Field)                                                    \
    X(dosage, Text, Nullable, NoDefault, Field)                                                              \
    X(frequency, Text, Nullable, NoDefault, Field)                                                           \
    X(duration, Text, Nullable, NoDefault, Field)                                                            \
    X(durationUnit, Text, Nullable, NoDefault, Field)                                                        \
    X(route, Text, Nullable, NoDefault, Field)                                                               \
    X(instructions, Text, Nullable, NoDefault, Field)                                                        \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionItemsTable, TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS)

} // namespace tovira
