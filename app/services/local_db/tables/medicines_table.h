#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINES_TABLE_COLUMNS(X)                                                                    \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(medicineName, Text, NotNull, NoDefault)                                                                \
    X(genericName, Text, Nullable, NoDefault)                                                                \
    X(strength, Text, Nullable, NoDefault)                                                                   \
    X(dosageForm, Text, Nullable, NoDefault)                                                                 \
    X(manufacturer, Text, Nullable, NoDefault)                                                               \
    X(instructions, Text, Nullable, NoDefault)                                                               \
    X(isActive, Boolean, NotNull, Default(true))                                                             \
    X(stockQuantity, Integer, NotNull, Default(qint64(0)))                                                   \
    X(lowStockThreshold, Integer, Nullable, NoDefault)                                                       \
    X(unit, Text, Nullable, NoDefault)                                                                       \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicinesTable, TOVIRA_MEDICINES_TABLE_COLUMNS)

} // namespace tovira
