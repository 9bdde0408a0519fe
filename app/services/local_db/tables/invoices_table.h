#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_INVOICES_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(invoiceNumber, Text, Nullable, NoDefault, Field)                                                       \
    X(patientId, Text, NotNull, NoDefault, Field)                                                            \
    X(visitId, Text, Nullable, NoDefault, Field)                                                             \
    X(issuedAt, DateTime, NotNull, NoDefault, As(createdAt))                                                 \
    X(totalAmount, Real, NotNull, Default(0.0), Field)                                                       \
    X(status, Text, NotNull, Default(u"pending"_s), Field)                                                   \
    X(notes, Text, Nullable, NoDefault, Field)                                                               \
    X(diagnosis, Text, Nullable, NoDefault, Field)                                                           \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(InvoicesTable, TOVIRA_INVOICES_TABLE_COLUMNS)

} // namespace tovira
