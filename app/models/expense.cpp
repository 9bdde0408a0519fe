#include "models/expense.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Expense Expense::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Expense(Fields {
        .id = r.requiredText(u"id"_s),
        .category = r.requiredText(u"category"_s),
        .amount = r.realOr(u"amount"_s, 0.0),
        .expenseDate = r.strictDateTime(u"expense_date"_s),
        .description = r.optionalText(u"description"_s),
        .paymentMethod = r.optionalText(u"payment_method"_s),
        .recordedBy = r.optionalText(u"recorded_by"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Expense::toInsertJson(const QString &recordedBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"category"_s, _f.category);
    body.add(u"amount"_s, _f.amount);
    body.add(u"expense_date"_s, _f.expenseDate.toIso8601String());
    nonEmptyOrNull(body, u"description"_s, _f.description);
    nonEmptyOrNull(body, u"payment_method"_s, _f.paymentMethod);
    whenNonEmpty(body, u"recorded_by"_s, recordedBy);
    return body;
}

} // namespace tovira
