#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(invoiceId, Text, NotNull, NoDefault)                                                                   \
    X(itemName, Text, NotNull, NoDefault)                                                                    \
    X(category, Text, Nullable, NoDefault)                                                                   \
    X(quantity, Integer, NotNull, Default(qint64(1)))                                                        \
    X(unitPrice, Real, NotNull, Default(0.0))                                                                \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(InvoiceItemsTable, TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS)

} // namespace tovira
