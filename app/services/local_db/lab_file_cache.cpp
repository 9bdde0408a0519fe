#include "services/local_db/lab_file_cache.h"

#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// A name that stays inside its folder: no separator, no "." or "..", nothing empty.
bool isPlainComponent(const QString &name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0));
}

// Picked files wait here unencrypted until they are uploaded: only their owner may reach them.
void restrictToOwner(const QString &path, bool folder)
{
    auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        permissions |= QFileDevice::ExeOwner;
    if (!QFile::setPermissions(path, permissions))
        throw FileOperationError(u"Could not make %1 private to its owner."_s.arg(path));
}

} // namespace

QCoro::Task<QString> cacheLabFile(
    DocumentsFolder &documents, QString reportId, QString fileName, QByteArray bytes)
{
    if (!isPlainComponent(reportId) || !isPlainComponent(fileName))
        throw FileOperationError(
            u"The lab report file \"%1\" cannot be kept under that name."_s.arg(fileName));
    const QString root = QDir(co_await documents.path()).filePath(labFileCacheFolderName);
    const QString folder = QDir(root).filePath(reportId);
    co_await FileOperations::createFolder(folder);
    restrictToOwner(root, true);
    restrictToOwner(folder, true);
    const QString path = QDir(folder).filePath(fileName);
    co_await FileOperations::writeFile(path, bytes);
    restrictToOwner(path, false);
    co_return path;
}

QCoro::Task<std::optional<QByteArray>> readCachedLabFile(QString path)
{
    if (!co_await FileOperations::exists(path))
        co_return std::nullopt;
    co_return co_await FileOperations::readFile(path);
}

QCoro::Task<void> deleteCachedLabFile(QString path)
{
    if (co_await FileOperations::exists(path))
        co_await FileOperations::remove(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (co_await FileOperations::exists(folder) && (co_await FileOperations::listFolder(folder)).isEmpty())
        co_await FileOperations::remove(folder);
}

QCoro::Task<void> sweepCachedLabFiles(DocumentsFolder &documents, LabFileSweepDecision mayDelete)
{
    const QString root = QDir(co_await documents.path()).filePath(labFileCacheFolderName);
    if (!co_await FileOperations::exists(root))
        co_return;
    const QList<FolderEntry> entries = co_await FileOperations::listFolder(root);
    for (const FolderEntry &entry : entries) {
        if (!entry.isFolder)
            continue;
        try {
            if (co_await mayDelete(entry.name))
                co_await FileOperations::removeRecursively(entry.path);
        } catch (...) {
            // One folder that cannot be judged or deleted must not stop the sweep.
        }
    }
}

} // namespace tovira
