/*
 * Asks the app_versions table for one platform's row and folds a missing row, a failed request and
 * a failed conversion into the same empty result.
 */
#include "services/database/app_version_service.h"

#include "services/database/remote_log.h"

using namespace Qt::Literals::StringLiterals;
namespace tovira {

// The threshold is info, so the debug message about a failed lookup stays hidden unless debug
// output is enabled for this category.
Q_LOGGING_CATEGORY(lcRemote, "tovira.remote", QtInfoMsg)

AppVersionService::AppVersionService(SupabaseClient &client)
    : _client(&client)
{
}

QCoro::Task<std::optional<AppVersionInfo>> AppVersionService::getLatestVersion(QString platform) const
{
    // Copied into the coroutine's frame so that nothing after the await reads this object.
    SupabaseClient *client = _client;
    try {
        const QCborValue row = co_await client->from(u"app_versions"_s)
                                   .select()
                                   .eq(u"platform"_s, platform)
                                   .maybeSingle()
                                   .get();
        if (row.isNull())
            co_return std::nullopt;
        co_return AppVersionInfo::fromJson(row.toMap());
    } catch (const std::exception &error) {
        qCDebug(lcRemote) << "no update offer:" << error.what();
    } catch (...) {
    }
    co_return std::nullopt;
}

} // namespace tovira
