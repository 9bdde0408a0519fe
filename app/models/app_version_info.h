#pragma once

#include <QCborMap>
#include <QString>
#include <QStringView>

#include <array>

namespace tovira {

/// The newest published version of the program for one platform, and where to get it.
class AppVersionInfo
{
public:
    AppVersionInfo() = default;
    AppVersionInfo(QString latestVersion, QString downloadUrl)
        : _latestVersion(std::move(latestVersion))
        , _downloadUrl(std::move(downloadUrl))
    {
    }

    /// From an app_versions row; "platform" must be a text and "release_notes" a text or
    /// missing, though neither is kept. Throws JsonFormatError otherwise.
    [[nodiscard]] static AppVersionInfo fromJson(const QCborMap &row);
    /// Whether latest is above current as major.minor.patch; a build number after "+" is
    /// ignored and a missing or non-numeric part counts as 0.
    [[nodiscard]] static bool isNewer(QStringView current, QStringView latest);

    [[nodiscard]] const QString &latestVersion() const { return _latestVersion; }
    [[nodiscard]] const QString &downloadUrl() const { return _downloadUrl; }

private:
    [[nodiscard]] static std::array<qint64, 3> _parse(QStringView version);

    QString _latestVersion;
    QString _downloadUrl;
};

} // namespace tovira
