#include "models/invoice.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Invoice Invoice::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Invoice(Fields {
        .id = r.requiredText(u"id"_s),
        .invoiceNumber = r.optionalText(u"invoice_number"_s),
        .patientId = r.requiredText(u"patient_id"_s),
        .patientName = QString(),
        .visitId = r.optionalText(u"visit_id"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
        .totalAmount = r.realOr(u"total_amount"_s, 0.0),
        .status = r.textOr(u"status"_s, u"pending"_s),
        .notes = r.optionalText(u"notes"_s),
        .diagnosis = r.optionalText(u"diagnosis"_s),
        .items = {},
    });
}

JsonObjectBuilder Invoice::toInsertJson(const QString &createdBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"patient_id"_s, _f.patientId);
    presentOrNull(body, u"visit_id"_s, _f.visitId);
    body.add(u"total_amount"_s, _f.totalAmount);
    body.add(u"status"_s, _f.status);
    nonEmptyOrNull(body, u"notes"_s, _f.notes);
    nonEmptyOrNull(body, u"diagnosis"_s, _f.diagnosis);
    body.add(u"created_by"_s, createdBy);
    return body;
}

} // namespace tovira
