#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace tovira {

/// The PIN lock as the lock gate sees it: whose lock, whether that user has a PIN, and
/// whether the PIN screen must be shown.
class AppLockState
{
    Q_GADGET
    Q_PROPERTY(QString userId READ userIdText)
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(bool locked MEMBER locked)

public:
    std::optional<QString> userId;
    bool enabled = false;
    bool locked = false;

    [[nodiscard]] QString userIdText() const { return userId.value_or(QString()); }
    friend bool operator==(const AppLockState &, const AppLockState &) = default;
};

} // namespace tovira

Q_DECLARE_METATYPE(tovira::AppLockState)
