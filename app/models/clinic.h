#pragma once

#include <QCborMap>
#include <QString>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_CLINIC_JSON(X)                                                                                \
    X(id, "id", text)                                                                                        \
    X(name, "name", text)                                                                                    \
    X(inviteCode, "invite_code", text)                                                                       \
    X(isActive, "is_active", flagOr(true))

namespace tovira {

/// The clinic the signed-in user belongs to, with the invite code new staff join it by.
class Clinic
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        QString name {};
        QString inviteCode {};
        bool isActive = true;
    };

    Clinic() = default;
    explicit Clinic(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Clinic fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const QString &id() const { return _f.id; }
    [[nodiscard]] const QString &name() const { return _f.name; }
    [[nodiscard]] const QString &inviteCode() const { return _f.inviteCode; }
    [[nodiscard]] bool isActive() const { return _f.isActive; }

private:
    Fields _f;
};

} // namespace tovira
