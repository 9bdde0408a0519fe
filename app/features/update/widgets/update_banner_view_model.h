#pragma once

#include "models/app_version_info.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The update banner's state: the newer version found by the update check, and whether the
/// user dismissed the banner (for as long as this object lives, that is the run). Given the
/// application's ProviderContainer it follows the update check.
class UpdateBannerViewModel : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    explicit UpdateBannerViewModel(QObject *parent = nullptr);
    ~UpdateBannerViewModel() override;

    /// The version to offer (none: nothing newer, not known yet, or the check failed).
    void setOffer(std::optional<AppVersionInfo> offer);
    [[nodiscard]] const std::optional<AppVersionInfo> &offer() const { return _offer; }

    [[nodiscard]] bool shown() const { return _offer && !_dismissed; }
    [[nodiscard]] bool dismissed() const { return _dismissed; }
    /// "A new version (<version as published>) is available."
    [[nodiscard]] QString message() const;

    /// Hands the download address to the URL launcher; an address that does not parse is
    /// not opened. The banner stays.
    Q_INVOKABLE void openDownload();
    /// Hides the banner until the program starts again.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void bindContainer(ProviderContainer *container) override;

    std::optional<AppVersionInfo> _offer;
    bool _dismissed = false;
};

} // namespace tovira
