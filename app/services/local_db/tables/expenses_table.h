#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_EXPENSES_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(category, Text, NotNull, NoDefault, Field, sent)                                                       \
    X(amount, Real, NotNull, Default(0.0), Field, sent)                                                      \
    X(expenseDate, DateTime, NotNull, NoDefault, Field, isoTime)                                             \
    X(description, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                         \
    X(paymentMethod, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                       \
    X(recordedBy, Text, Nullable, NoDefault, Field, notSent)                                                 \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(ExpensesTable, TOVIRA_EXPENSES_TABLE_COLUMNS)

} // namespace tovira
