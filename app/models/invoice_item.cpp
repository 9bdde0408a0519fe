#include "models/invoice_item.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

InvoiceItem InvoiceItem::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return InvoiceItem(Fields {
        .id = r.requiredText(u"id"_s),
        .invoiceId = r.requiredText(u"invoice_id"_s),
        .itemName = r.textOr(u"item_name"_s, u"Unknown Item"_s),
        .quantity = r.wholeOr(u"quantity"_s, 1),
        .unitPrice = r.realOr(u"unit_price"_s, 0.0),
        .category = r.optionalText(u"category"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
    });
}

JsonObjectBuilder InvoiceItem::toInsertJson() const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"invoice_id"_s, _f.invoiceId);
    body.add(u"item_name"_s, _f.itemName);
    body.add(u"quantity"_s, _f.quantity);
    body.add(u"unit_price"_s, _f.unitPrice);
    nonEmptyOrNull(body, u"category"_s, _f.category);
    return body;
}

} // namespace tovira
