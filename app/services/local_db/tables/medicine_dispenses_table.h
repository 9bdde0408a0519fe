#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(prescriptionItemId, Text, Nullable, NoDefault, Field, whenPresent)                                     \
    X(medicineId, Text, NotNull, NoDefault, Field, sent)                                                     \
    X(medicineNameSnapshot, Text, NotNull, NoDefault, Field, sent)                                           \
    X(quantityDispensed, Integer, NotNull, NoDefault, Field, sent)                                           \
    X(dispensedAt, DateTime, NotNull, NoDefault, Field, isoTime)                                             \
    X(dispensedBy, Text, Nullable, NoDefault, Field, notSent)                                                \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicineDispensesTable, TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS)

} // namespace tovira
