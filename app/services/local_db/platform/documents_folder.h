#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tovira {

/// Where the user's documents folder is. The database file and the lab-file cache live
/// directly in it; tests point it at a temporary folder.
class DocumentsFolder
{
public:
    virtual ~DocumentsFolder() = default;

    /// The folder's path, asked for again on each call; throws FileOperationError.
    virtual QCoro::Task<QString> path() = 0;
};

/// The documents folder that the operating system reports for the current user.
class StandardDocumentsFolder final : public DocumentsFolder
{
public:
    QCoro::Task<QString> path() override;
};

/// A folder given up front; counts the requests and can fail the next one.
class FixedDocumentsFolder final : public DocumentsFolder
{
public:
    explicit FixedDocumentsFolder(QString path);

    QCoro::Task<QString> path() override;

    [[nodiscard]] int requests() const { return _requests; }
    void failNext(const QString &message) { _failure = message; }

private:
    QString _path;
    int _requests = 0;
    std::optional<QString> _failure;
};

} // namespace tovira
