/*
 * Locates the env file by build directory or by climbing from the test binary, then parses its
 * KEY=value lines afresh on each call into the connection details.
 */
#include "support/standin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {

namespace {

constexpr auto kEnvFile = "backend-standin/standin.env";

// The fixture writes into the build directory; a test runs somewhere below it.
QString findEnvFile()
{
    const QString buildDir = qEnvironmentVariable("TOVIRA_BUILD_DIR");
    // A set variable decides alone: if the file is missing there, opening it fails later and no
    // parent folder is searched.
    if (!buildDir.isEmpty())
        return QDir(buildDir).filePath(QLatin1StringView(kEnvFile));
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (dir.exists(QLatin1StringView(kEnvFile)))
            return dir.filePath(QLatin1StringView(kEnvFile));
    } while (dir.cdUp());
    return {};
}

} // namespace

std::optional<StandIn> standIn()
{
    QFile file(findEnvFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    StandIn found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no equals sign or with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        // Only the first equals sign splits, so "ANON_KEY=ab==" yields "ab==".
        const QString value = line.mid(equals + 1);
        if (key == u"URL"_s)
            found.url = value;
        else if (key == u"ANON_KEY"_s)
            found.anonKey = value;
        else if (key == u"CONTROL_TOKEN"_s)
            found.controlToken = value;
    }
    // A missing control token is tolerated and stays empty.
    if (found.url.isEmpty() || found.anonKey.isEmpty())
        return std::nullopt;
    return found;
}

} // namespace tovira::test
