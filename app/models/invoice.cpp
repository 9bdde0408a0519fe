#include "models/invoice.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_FROM_JSON(Invoice, TOVIRA_INVOICE_JSON)

} // namespace tovira
