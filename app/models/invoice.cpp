#include "models/invoice.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Invoice, TOVIRA_INVOICE_JSON)

JsonObjectBuilder Invoice::toInsertJson(const QString &createdBy) const
{
    JsonObjectBuilder body;
    writeFields(body, _f);
    body.add(u"created_by"_s, createdBy);
    return body;
}

} // namespace tovira
