#pragma once

#include "models/app_version_info.h"
#include "platform/providers/provider_container.h"
#include "services/database/app_version_service.h"

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// Reads the running program's version text; throws when the platform cannot tell.
using InstalledVersionReader = std::function<QString()>;

/// The version check on the one backend client.
extern const Provider<std::shared_ptr<AppVersionService>> appVersionServiceProvider;
/// The running program's version, from the application's package information
/// (QCoreApplication::applicationVersion); tests give a fixed text.
extern const Provider<InstalledVersionReader> installedVersionReaderProvider;
/// The newer published version to offer, or none; checked once for the run.
extern const Provider<AsyncValue<std::optional<AppVersionInfo>>> updateCheckProvider;

/// The offer for a published version: it when newer than the installed one, else none.
[[nodiscard]] QCoro::Task<std::optional<AppVersionInfo>> checkForUpdate(
    std::shared_ptr<AppVersionService> service, InstalledVersionReader installedVersion);

} // namespace tovira
