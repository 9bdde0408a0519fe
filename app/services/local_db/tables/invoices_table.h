#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_INVOICES_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(invoiceNumber, Text, Nullable, NoDefault, Field, notSent)                                              \
    X(patientId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(visitId, Text, Nullable, NoDefault, Field, presentOrNull)                                              \
    X(issuedAt, DateTime, NotNull, NoDefault, As(createdAt), notSent)                                        \
    X(totalAmount, Real, NotNull, Default(0.0), Field, sent)                                                 \
    X(status, Text, NotNull, Default(u"pending"_s), Field, sent)                                             \
    X(notes, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                               \
    X(diagnosis, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                           \
    X(createdBy, Text, Nullable, NoDefault, Local)                                                           \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(InvoicesTable, TOVIRA_INVOICES_TABLE_COLUMNS)

} // namespace tovira
