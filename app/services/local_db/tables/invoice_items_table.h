#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS(X)                                                                \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(invoiceId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(itemName, Text, NotNull, NoDefault, Field, sent)                                                       \
    X(category, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                            \
    X(quantity, Integer, NotNull, Default(qint64(1)), Field, sent)                                           \
    X(unitPrice, Real, NotNull, Default(0.0), Field, sent)                                                   \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(lineSeq, Integer, Nullable, NoDefault, Field, notSent)                                                 \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(InvoiceItemsTable, TOVIRA_INVOICE_ITEMS_TABLE_COLUMNS)

} // namespace tovira
