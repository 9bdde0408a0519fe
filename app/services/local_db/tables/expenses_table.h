#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_EXPENSES_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(category, Text, NotNull, NoDefault)                                                                    \
    X(amount, Real, NotNull, Default(0.0))                                                                   \
    X(expenseDate, DateTime, NotNull, NoDefault)                                                             \
    X(description, Text, Nullable, NoDefault)                                                                \
    X(paymentMethod, Text, Nullable, NoDefault)                                                              \
    X(recordedBy, Text, Nullable, NoDefault)                                                                 \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(ExpensesTable, TOVIRA_EXPENSES_TABLE_COLUMNS)

} // namespace tovira
