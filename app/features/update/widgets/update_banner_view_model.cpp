/*
 * Feeds the update banner from the update check. Binding a container subscribes to the check, and
 * each value it delivers goes through setOffer(); unbinding clears the offer. Visibility and text
 * are both derived from the stored offer, which is why a single changed signal serves them.
 */
#include "features/update/widgets/update_banner_view_model.h"

#include "features/update/providers/update_providers.h"
#include "platform/ui/platform_ui_providers.h"
#include "platform/ui/url_launcher.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdateBanner, "tovira.update", QtInfoMsg)

using namespace Qt::Literals::StringLiterals;

namespace tovira {

UpdateBannerViewModel::UpdateBannerViewModel(QObject *parent)
    : ContainerBound(parent)
{
}

UpdateBannerViewModel::~UpdateBannerViewModel() = default;

void UpdateBannerViewModel::bindContainer(ProviderContainer *container)
{
    if (!container) {
        setOffer(std::nullopt);
        return;
    }
    followValue(
        *container, updateCheckProvider, [this](const AsyncValue<std::optional<AppVersionInfo>> &value) {
            // There are two layers of "none": the check may have no value, or its value may be an
            // empty offer. hasValue() guards the dereference of the outer layer, and the inner
            // optional is passed on as it is.
            setOffer(value.hasValue() ? *value.valueOrNone() : std::nullopt);
        });
}

void UpdateBannerViewModel::setOffer(std::optional<AppVersionInfo> offer)
{
    _offer = std::move(offer);
    Q_EMIT changed();
}

QString UpdateBannerViewModel::message() const
{
    if (!_offer)
        return {};
    return u"A new version ("_s + _offer->latestVersion() + u") is available."_s;
}

void UpdateBannerViewModel::openDownload()
{
    if (!_offer)
        return;
    // Strict mode rejects a malformed address instead of repairing it. The relative test is needed
    // besides: "files/setup.exe" is valid but has no scheme.
    const QUrl address(_offer->downloadUrl(), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative()) {
        qCInfo(lcUpdateBanner) << "the download address does not parse";
        return;
    }
    service(urlLauncherProvider).openUrl(address);
}

void UpdateBannerViewModel::dismiss()
{
    if (_dismissed)
        return;
    // setOffer() does not reset this flag, so an offer that arrives later stays hidden too.
    _dismissed = true;
    Q_EMIT changed();
}

} // namespace tovira
