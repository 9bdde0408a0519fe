#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(prescriptionItemId, Text, Nullable, NoDefault)                                                         \
    X(medicineId, Text, NotNull, NoDefault)                                                                  \
    X(medicineNameSnapshot, Text, NotNull, NoDefault)                                                        \
    X(quantityDispensed, Integer, NotNull, NoDefault)                                                        \
    X(dispensedAt, DateTime, NotNull, NoDefault)                                                             \
    X(dispensedBy, Text, Nullable, NoDefault)                                                                \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicineDispensesTable, TOVIRA_MEDICINE_DISPENSES_TABLE_COLUMNS)

} // namespace tovira
