#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS(X)                                                           \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(prescriptionId, Text, NotNull, NoDefault)                                                              \
    X(medicineId, Text, Nullable, NoDefault)                                                                 \
    X(medicineNameSnapshot, Text, NotNull, NoDefault)                                                        \
    X(strengthSnapshot, Text, Nullable, NoDefault)                                                           \
    X(dosage, Text, Nullable, NoDefault)                                                                     \
    X(frequency, Text, Nullable, NoDefault)                                                                  \
    X(duration, Text, Nullable, NoDefault)                                                                   \
    X(durationUnit, Text, Nullable, NoDefault)                                                               \
    X(route, Text, Nullable, NoDefault)                                                                      \
    X(instructions, Text, Nullable, NoDefault)                                                               \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(PrescriptionItemsTable, TOVIRA_PRESCRIPTION_ITEMS_TABLE_COLUMNS)

} // namespace tovira
