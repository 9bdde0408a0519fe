#pragma once

#include "services/local_db/platform/secure_store.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace tovira::faults {

/// The secure store of a device that is killed and started again: every entry in one file,
/// replaced whole and synced before a write returns, so a kill leaves the old or the new
/// entries and the next start opens the same encrypted database with the same session.
class FileSecureStore final : public SecureStore
{
public:
    explicit FileSecureStore(QString path)
        : _path(std::move(path))
    {
        QFile file(_path);
        if (file.open(QIODevice::ReadOnly))
            _entries = QJsonDocument::fromJson(file.readAll()).object();
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const QJsonValue value = _entries.value(key);
        co_return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        _entries.insert(key, value);
        save();
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        _entries.remove(key);
        save();
        co_return;
    }

private:
    void save()
    {
        QSaveFile file(_path);
        if (!file.open(QIODevice::WriteOnly))
            throw SecureStoreError(QStringLiteral("cannot write the store"));
        file.write(QJsonDocument(_entries).toJson(QJsonDocument::Compact));
        file.flush();
        ::fsync(file.handle());
        if (!file.commit())
            throw SecureStoreError(QStringLiteral("cannot write the store"));
    }

    QString _path;
    QJsonObject _entries;
};

} // namespace tovira::faults
