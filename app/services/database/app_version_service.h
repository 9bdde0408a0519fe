#pragma once

#include "models/app_version_info.h"
#include "services/database/remote_table.h"

#include <optional>

namespace tovira {

/// Reads the newest published version of the program for a platform.
class AppVersionService
{
public:
    explicit AppVersionService(SupabaseClient &client);

    /// The platform's app_versions row as version information, or none: no row, more than one,
    /// a row that does not convert, or any failure to reach the backend. Never throws.
    [[nodiscard]] QCoro::Task<std::optional<AppVersionInfo>> getLatestVersion(QString platform) const;

private:
    SupabaseClient *_client;
};

} // namespace tovira
