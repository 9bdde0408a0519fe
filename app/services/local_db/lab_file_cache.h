#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tovira {

class DocumentsFolder;

/// The folder, directly in the documents folder, that keeps each lab report's file under
/// <report id>/<file name> until synchronisation has uploaded it.
inline const QString labFileCacheFolderName = QStringLiteral("lab_report_uploads");

/// Decides whether a report's cache folder (named with the report id) may go now.
using LabFileSweepDecision = std::function<QCoro::Task<bool>(QString reportId)>;

/// Writes the bytes under the report's folder (created as needed), replacing a file of the
/// same name, and gives the file's full path. The report id and the file name must each be
/// one plain path component. The file is sealed with the key (AES-256-GCM; the key is the
/// database's `labFileKey`), so that a copy of the folder (a cloud backup) shows nothing.
QCoro::Task<QString> cacheLabFile(
    DocumentsFolder &documents, QByteArray key, QString reportId, QString fileName, QByteArray bytes);
/// The bytes of a cached file, or none when nothing is there. A file that does not open with
/// the key, or was changed, fails; one written before files were sealed is read as it is.
QCoro::Task<std::optional<QByteArray>> readCachedLabFile(QString path, QByteArray key);
/// Deletes the file, then its folder when that is left empty.
QCoro::Task<void> deleteCachedLabFile(QString path);
/// Deletes every report folder of the cache for which the decision answers true; failures
/// for one folder are passed over, a failed listing is not.
QCoro::Task<void> sweepCachedLabFiles(DocumentsFolder &documents, LabFileSweepDecision mayDelete);

} // namespace tovira
