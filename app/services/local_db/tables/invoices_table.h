#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_INVOICES_TABLE_COLUMNS(X)                                                                     \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(invoiceNumber, Text, Nullable, NoDefault)                                                              \
    X(patientId, Text, NotNull, NoDefault)                                                                   \
    X(visitId, Text, Nullable, NoDefault)                                                                    \
    X(issuedAt, DateTime, NotNull, NoDefault)                                                                \
    X(totalAmount, Real, NotNull, Default(0.0))                                                              \
    X(status, Text, NotNull, Default(u"pending"_s))                                                          \
    X(notes, Text, Nullable, NoDefault)                                                                      \
    X(diagnosis, Text, Nullable, NoDefault)                                                                  \
    X(createdBy, Text, Nullable, NoDefault)                                                                  \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(InvoicesTable, TOVIRA_INVOICES_TABLE_COLUMNS)

} // namespace tovira
