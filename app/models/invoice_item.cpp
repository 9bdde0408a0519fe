/*
 * Fills an invoice line from a backend row; a quantity of 2.9 becomes 2, a null one 1.
 */
#include "models/invoice_item.h"

namespace tovira {

InvoiceItem::Fields InvoiceItem::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
