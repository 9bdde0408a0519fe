#pragma once

#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

namespace tovira {

/// Every field of a Clinic, in the order of the record's table.
struct ClinicFields
{
    QString id {};
    QString name {};
    QString inviteCode {};
    bool isActive = true;
};

/// The clinic the signed-in user belongs to, with the invite code new staff join it by.
class Clinic : public SharedRecord<Clinic, ClinicFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::name, u"name", json_read::text),
        jsonField(&Fields::inviteCode, u"invite_code", json_read::text),
        jsonField(&Fields::isActive, u"is_active", json_read::flagOr(true)),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Clinic, Q_RELOCATABLE_TYPE);
