#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_MEDICINES_TABLE_COLUMNS(X)                                                                    \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(medicineName, Text, NotNull, NoDefault, Field, sent)                                                   \
    X(genericName, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                         \
    X(strength, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                            \
    X(dosageForm, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                          \
    X(manufacturer, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                        \
    X(instructions, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                        \
    X(isActive, Boolean, NotNull, Default(true), Field, sent)                                                \
    X(stockQuantity, Integer, NotNull, Default(qint64(0)), Field, sent)                                      \
    X(lowStockThreshold, Integer, Nullable, NoDefault, Field, presentOrNull)                                 \
    X(unit, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                                \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(MedicinesTable, TOVIRA_MEDICINES_TABLE_COLUMNS)

} // namespace tovira
