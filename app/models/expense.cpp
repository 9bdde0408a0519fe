#include "models/expense.h"

#include "models/json_fields.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_JSON(Expense, TOVIRA_EXPENSE_JSON)

JsonObjectBuilder Expense::toInsertJson(const QString &recordedBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    writeFields(body, _f);
    whenNonEmpty(body, u"recorded_by"_s, recordedBy);
    return body;
}

} // namespace tovira
