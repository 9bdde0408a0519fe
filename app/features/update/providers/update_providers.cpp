/*
 * Decides whether a newer published version can be offered. The check provider takes the version
 * service and the installed-version reader from their own providers and runs checkForUpdate() with
 * them. That coroutine asks the backend first and reads the installed version only when a
 * published one came back.
 */
#include "features/update/providers/update_providers.h"

#include "services/database/backend_client_provider.h"

#include <QCoreApplication>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const Provider<std::shared_ptr<AppVersionService>> appVersionServiceProvider { "appVersionService",
    [](Ref &ref) { return std::make_shared<AppVersionService>(*ref.watch(backendClientProvider)); } };

const Provider<InstalledVersionReader> installedVersionReaderProvider { "installedVersionReader",
    [](Ref &) -> InstalledVersionReader {
        return [] {
            const QString version = QCoreApplication::applicationVersion();
            // Throwing ends the check with an error, so an empty text never reaches the version
            // comparison.
            if (version.isEmpty())
                throw std::runtime_error("the installed program's version is unknown");
            return version;
        };
    } };

// Both parameters are taken by value: the coroutine frame then owns them while the backend request
// is suspended.
QCoro::Task<std::optional<AppVersionInfo>> checkForUpdate(
    std::shared_ptr<AppVersionService> service, InstalledVersionReader installedVersion)
{
    std::optional<AppVersionInfo> latest = co_await service->getLatestVersion(u"windows"_s);
    if (!latest)
        co_return std::nullopt;
    const QString current = installedVersion();
    if (!AppVersionInfo::isNewer(current, latest->latestVersion()))
        co_return std::nullopt;
    co_return latest;
}

const Provider<AsyncValue<std::optional<AppVersionInfo>>> updateCheckProvider { "updateCheck",
    [](Ref &ref) {
        // Taken with read, not watch, so a later change of either provider does not start a second
        // check.
        std::shared_ptr<AppVersionService> service = ref.read(appVersionServiceProvider);
        InstalledVersionReader installedVersion = ref.read(installedVersionReaderProvider);
        return asyncFactory<std::optional<AppVersionInfo>>(
            [service, installedVersion](Ref) { return checkForUpdate(service, installedVersion); })(ref);
    } };

} // namespace tovira
