/*
 * Wraps Qt's blocking file calls as coroutines that turn a failed result into FileOperationError.
 * No body awaits anything, so each operation does its whole work on the calling thread. Checks and
 * deletions look at a symbolic link itself instead of following it to a folder.
 */
#include "services/local_db/platform/file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

FileOperationError::FileOperationError(const QString &message)
    : std::runtime_error(message.toStdString())
    , _message(message)
{
}

QCoro::Task<bool> FileOperations::exists(QString path)
{
    // QFileInfo::exists follows links and is false for a dangling one; the second test makes such
    // a link count as existing.
    co_return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

QCoro::Task<void> FileOperations::createFolder(QString path)
{
    if (!QDir().mkpath(path))
        throw FileOperationError(u"Could not create the folder %1."_s.arg(path));
    co_return;
}

QCoro::Task<void> FileOperations::writeFile(QString path, QByteArray bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so leaving
    // early keeps the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileOperationError(u"Could not write %1: %2"_s.arg(path, file.errorString()));
    // A short write skips commit() through the short circuit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileOperationError(u"Could not write %1: %2"_s.arg(path, file.errorString()));
    co_return;
}

QCoro::Task<QByteArray> FileOperations::readFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOperationError(u"Could not read %1: %2"_s.arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll() gives empty or partial data on an error, so only error() tells a failed read from
    // an empty file.
    if (file.error() != QFileDevice::NoError)
        throw FileOperationError(u"Could not read %1: %2"_s.arg(path, file.errorString()));
    co_return bytes;
}

QCoro::Task<void> FileOperations::rename(QString from, QString to)
{
    // QDir::rename never replaces an existing destination and never falls back to a copy.
    if (!QDir().rename(from, to))
        throw FileOperationError(u"Could not rename %1 to %2."_s.arg(from, to));
    co_return;
}

QCoro::Task<void> FileOperations::remove(QString path)
{
    const QFileInfo info(path);
    const bool removed = info.isDir() && !info.isSymLink() ? QDir().rmdir(path) : QFile::remove(path);
    if (!removed)
        throw FileOperationError(u"Could not delete %1."_s.arg(path));
    co_return;
}

QCoro::Task<void> FileOperations::removeRecursively(QString path)
{
    const QFileInfo info(path);
    // A link to a folder is handled as a file, so the recursion never enters and empties the
    // folder it points to.
    const bool removed
        = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        throw FileOperationError(u"Could not delete %1."_s.arg(path));
    co_return;
}

QCoro::Task<QList<FolderEntry>> FileOperations::listFolder(QString path)
{
    const QDir folder(path);
    if (!folder.exists())
        throw FileOperationError(u"Could not list %1."_s.arg(path));
    QList<FolderEntry> entries;
    // Hidden and System are needed for a full listing: without System, Qt leaves out links whose
    // target is gone.
    const auto infos = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A link to a folder is listed with isFolder false, in line with how the deletions treat it.
    for (const QFileInfo &info : infos)
        entries.append({ info.filePath(), info.fileName(), info.isDir() && !info.isSymLink() });
    co_return entries;
}

} // namespace tovira
