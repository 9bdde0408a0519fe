#include "models/patient.h"

#include "models/insert_body.h"
#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Patient Patient::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    return Patient(Fields {
        .id = r.requiredText(u"id"_s),
        .patientNumber = r.textOr(u"patient_number"_s, QString()),
        .fullName = r.requiredText(u"full_name"_s),
        .mobile = r.requiredText(u"mobile"_s),
        .cnic = r.optionalText(u"cnic"_s),
        .dateOfBirth = r.lenientDateTime(u"date_of_birth"_s),
        .age = r.optionalInteger(u"age"_s),
        .gender = r.optionalText(u"gender"_s),
        .bloodGroup = r.optionalText(u"blood_group"_s),
        .address = r.optionalText(u"address"_s),
        .allergies = r.optionalText(u"allergies"_s),
        .emergencyContact = r.optionalText(u"emergency_contact"_s),
        .notes = r.optionalText(u"notes"_s),
        .createdAt = r.strictDateTime(u"created_at"_s),
        .updatedAt = r.updatedTime(),
    });
}

JsonObjectBuilder Patient::toInsertJson(const QString &createdBy) const
{
    using namespace insert_body;
    JsonObjectBuilder body;
    body.add(u"id"_s, _f.id);
    body.add(u"full_name"_s, _f.fullName);
    body.add(u"mobile"_s, _f.mobile);
    nonEmptyOrNull(body, u"cnic"_s, _f.cnic);
    dateOrNull(body, u"date_of_birth"_s, _f.dateOfBirth);
    presentOrNull(body, u"age"_s, _f.age);
    presentOrNull(body, u"gender"_s, _f.gender);
    presentOrNull(body, u"blood_group"_s, _f.bloodGroup);
    nonEmptyOrNull(body, u"address"_s, _f.address);
    nonEmptyOrNull(body, u"allergies"_s, _f.allergies);
    nonEmptyOrNull(body, u"emergency_contact"_s, _f.emergencyContact);
    nonEmptyOrNull(body, u"notes"_s, _f.notes);
    body.add(u"created_by"_s, createdBy);
    return body;
}

} // namespace tovira
