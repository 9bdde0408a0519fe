#pragma once

#include "models/user_profile.h"
#include "platform/providers/container_bound.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The role of a session profile map; none when no profile is signed in.
[[nodiscard]] std::optional<UserRole> profileRole(const QVariantMap &profile);

/// A part of the dashboard page: it shows the session holder's profile map and follows the
/// providers of the container it is given, starting its reads only after the first frame so
/// that the page first shows its loading state.
class DashboardSection : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ANONYMOUS
    /// The session holder's profile map (fullName, role); empty when signed out.
    Q_PROPERTY(QVariantMap profile READ profile WRITE setProfile NOTIFY changed)

public:
    [[nodiscard]] QVariantMap profile() const { return _profile; }
    void setProfile(const QVariantMap &profile);
    [[nodiscard]] std::optional<UserRole> role() const { return _role; }

Q_SIGNALS:
    void changed();

protected:
    using ContainerBound::ContainerBound;

    /// Subscribes to the section's providers (with keep()); called once per container.
    virtual void follow(ProviderContainer &container) = 0;

private:
    void bindContainer(ProviderContainer *container) final;

    QVariantMap _profile;
    std::optional<UserRole> _role;
    bool _following = false;
};

} // namespace tovira
