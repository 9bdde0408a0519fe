/*
 * Hands an address to the desktop only when it is valid, names a host and uses http or https;
 * otherwise answers false.
 */
#include "platform/ui/url_launcher.h"

#include <QDesktopServices>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

bool DesktopUrlLauncher::isAllowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https"_s || scheme == u"http"_s);
}

bool DesktopUrlLauncher::openUrl(const QUrl &url)
{
    return isAllowed(url) && QDesktopServices::openUrl(url);
}

} // namespace tovira
