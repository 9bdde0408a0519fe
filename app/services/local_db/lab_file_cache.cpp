#include "services/local_db/lab_file_cache.h"

#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"

#include <QDir>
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
    const QString path = QDir(folder).filePath(fileName);
    co_await FileOperations::writeFile(path, bytes);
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
