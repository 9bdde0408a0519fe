#pragma once

#include "models/user_profile.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace tovira {

/// The router's redirects: where a navigation goes instead, or none when it stands.
class RouteRedirect
{
public:
    /// Keeps signed-out users on the sign-in pages, signed-in users off them, and each role
    /// away from the pages closed to it. path: the matched location without its query part.
    [[nodiscard]] static std::optional<QString> global(
        const std::optional<UserProfile> &profile, QStringView path);
    /// The prescription page needs both the patient and the visit: without a map extra
    /// it falls back to the patient's profile.
    [[nodiscard]] static std::optional<QString> prescription(const QString &patientId, const QVariant &extra);
};

} // namespace tovira
