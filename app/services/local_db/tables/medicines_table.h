#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINES_TABLE_COLUMNS(X)                                                                    \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(medicineName, Text, NotNull, NoDefault, Field)                                                         \
    X(genericName, Text, Nullable, NoDefault, Field)                                                         \
    X(strength, Text, Nullable, NoDefault, Field)                                                            \
    X(dosageForm, Text, Nullable, NoDefault, Field)                                                          \
    X(manufacturer, Text, Nullable, NoDefault, Field)                                                        \
    X(instructions, Text, Nullable, NoDefault, Field)                                                        \
    X(isActive, Boolean, NotNull, Default(true), Field)                                                      \
    X(stockQuantity, Integer, NotNull, Default(qint64(0)), Field)                                            \
    X(lowStockThreshold, Integer, Nullable, NoDefault, Field)                                                \
    X(unit, Text, Nullable, NoDefault, Field)                                                                \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicinesTable, TOVIRA_MEDICINES_TABLE_COLUMNS)

} // namespace tovira
