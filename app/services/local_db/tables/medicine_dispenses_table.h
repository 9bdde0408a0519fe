#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(prescriptionItemId, Text, Nullable, NoDefault, Field)                                                  \
    X(medicineId, Text, NotNull, NoDefault, Field)                                                           \
    X(medicineNameSnapshot, Text, NotNull, NoDefault, Field)                                                 \
    X(quantityDispensed, Integer, NotNull, NoDefault, Field)                                                 \
    X(dispensedAt, DateTime, NotNull, NoDefault, Field)                                                      \
    X(dispensedBy, Text, Nullable, NoDefault, Field)                                                         \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicineDispensesTable, TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS)

} // namespace tovira
