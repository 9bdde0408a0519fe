#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace tovira {

class SupabaseClient;

/// How a file is stored.
struct StorageUploadOptions
{
    QString contentType = QStringLiteral("application/octet-stream");
    /// Seconds, sent as the form field "cacheControl".
    QString cacheControl = QStringLiteral("3600");
    /// Sent as "x-upsert": true replaces an object already at the path.
    bool upsert = false;
};

/// One bucket of the backend's file storage: multipart upload and signed download addresses.
/// Error answers throw BackendFailure of kind Storage whose code is the body's text
/// `statusCode` ("409", "404", "403", ...), whatever the HTTP status.
class StorageBucket
{
public:
    StorageBucket(SupabaseClient *client, QString bucket);

    /// Both fail before any request, as a storage failure, when a segment of the path is empty,
    /// "." or "..", or holds a backslash or a NUL.
    ///
    /// POST /storage/v1/object/<bucket>/<path> as multipart/form-data (the field
    /// "cacheControl", then the file part). Answers the stored key, "<bucket>/<path>".
    [[nodiscard]] QCoro::Task<QString> upload(
        QString path, QByteArray bytes, StorageUploadOptions options = {}) const;

    /// POST /storage/v1/object/sign/<bucket>/<path> with {"expiresIn": seconds}: the full
    /// address (storage address followed by the signed path), fetchable without headers.
    [[nodiscard]] QCoro::Task<QUrl> createSignedUrl(QString path, int expiresInSeconds) const;

private:
    QPointer<SupabaseClient> _client;
    QString _bucket;
};

} // namespace tovira
