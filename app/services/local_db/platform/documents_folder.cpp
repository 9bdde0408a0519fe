/*
 * Answers where the documents folder is, from Qt's standard locations or from a path fixed at
 * construction, and reports a failure as FileOperationError.
 */
#include "services/local_db/platform/documents_folder.h"

#include "services/local_db/platform/file_operations.h"

#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QCoro::Task<QString> StandardDocumentsFolder::path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it cannot determine the location; a non-empty path need not
    // exist yet.
    if (folder.isEmpty())
        throw FileOperationError(u"The documents folder could not be found."_s);
    co_return folder;
}

FixedDocumentsFolder::FixedDocumentsFolder(QString path)
    : _path(std::move(path))
{
}

QCoro::Task<QString> FixedDocumentsFolder::path()
{
    // Counted before the failure check, so a failed request counts too.
    ++_requests;
    if (_failure) {
        const QString message = *_failure;
        // Cleared before the throw, so the next call succeeds.
        _failure.reset();
        throw FileOperationError(message);
    }
    // A copy: QCoro moves from any non-const lvalue given to co_return, members included.
    const QString path = _path;
    co_return path;
}

} // namespace tovira
