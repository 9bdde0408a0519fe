#include "models/invoice_item.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(InvoiceItem, TOVIRA_INVOICE_ITEM_JSON)

} // namespace tovira
