#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

/// What `scripts/backend --background --dir DIR` writes to DIR/standin.env for the programs that
/// use the stand-in it started: its address and its anonymous key.
struct StandinEnv
{
    QString url;
    QByteArray anonKey;
};

/// The stand-in's address and key; none when the folder holds no standin.env.
inline std::optional<StandinEnv> readStandinEnv(const QString &dir)
{
    QFile env(dir + QStringLiteral("/standin.env"));
    if (!env.open(QIODevice::ReadOnly))
        return std::nullopt;
    StandinEnv read;
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (line.startsWith("URL="))
            read.url = QString::fromUtf8(line.mid(4));
        else if (line.startsWith("ANON_KEY="))
            read.anonKey = line.mid(9);
    }
    return read;
}

/// The message for a folder without one.
inline QString noStandinEnvMessage(const QString &dir)
{
    return QStringLiteral("no %1/standin.env (start it with scripts/backend --background --dir DIR)")
        .arg(dir);
}
