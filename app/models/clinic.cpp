#include "models/clinic.h"

#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Clinic Clinic::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Clinic(Fields {
        .id = r.requiredText(u"id"_s),
        .name = r.requiredText(u"name"_s),
        .inviteCode = r.requiredText(u"invite_code"_s),
        .isActive = r.flagOr(u"is_active"_s, true),
    });
}

} // namespace tovira
