#include "models/doctor.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Doctor Doctor::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Doctor(Fields {
        .id = r.requiredText(u"id"_s),
        .fullName = r.requiredText(u"full_name"_s),
        .specialization = r.optionalText(u"specialization"_s),
        .qualification = r.optionalText(u"qualification"_s),
        .phone = r.optionalText(u"phone"_s),
        .email = r.optionalText(u"email"_s),
        .isActive = r.flagOr(u"is_active"_s, true),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Doctor::toInsertJson() const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"full_name"_s, _f.fullName);
    nonEmptyOrNull(body, u"specialization"_s, _f.specialization);
    nonEmptyOrNull(body, u"qualification"_s, _f.qualification);
    nonEmptyOrNull(body, u"phone"_s, _f.phone);
    nonEmptyOrNull(body, u"email"_s, _f.email);
    body.add(u"is_active"_s, _f.isActive);
    return body;
}

QString Doctor::displayName() const
{
    QString name = u"Dr. "_s + _f.fullName;
    if (_f.specialization && !_f.specialization->isEmpty())
        name += u" ("_s + *_f.specialization + u')';
    return name;
}

} // namespace tovira
