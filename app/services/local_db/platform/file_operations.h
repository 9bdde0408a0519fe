#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <stdexcept>

namespace tovira {

/// A failed file operation in the documents folder (rename, delete, write, ...).
class FileOperationError : public std::runtime_error
{
public:
    explicit FileOperationError(const QString &message);
    [[nodiscard]] QString message() const { return _message; }

private:
    QString _message;
};

/// One direct entry of a listed folder.
struct FolderEntry
{
    QString path;
    QString name;
    bool isFolder = false;
};

/// The file operations the local database needs beside the database engine. They are
/// coroutines so that callers await each step in turn; every failure throws
/// FileOperationError.
class FileOperations
{
public:
    /// True when a file or folder exists at the path.
    static QCoro::Task<bool> exists(QString path);
    /// Creates the folder and any missing parent; an existing folder is fine.
    static QCoro::Task<void> createFolder(QString path);
    /// Creates the file or replaces its whole content; a failed write leaves the old content.
    static QCoro::Task<void> writeFile(QString path, QByteArray bytes);
    static QCoro::Task<QByteArray> readFile(QString path);
    /// Fails when the destination already exists.
    static QCoro::Task<void> rename(QString from, QString to);
    /// Deletes a file, or a folder that holds no entry.
    static QCoro::Task<void> remove(QString path);
    static QCoro::Task<void> removeRecursively(QString path);
    static QCoro::Task<QList<FolderEntry>> listFolder(QString path);
};

} // namespace tovira
