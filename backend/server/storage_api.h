#pragma once

#include "http_exchange.h"
#include "service_context.h"

namespace tovira::standin {

/// The file storage under /storage/v1: upload (raw or multipart, with x-upsert), download,
/// and signed download addresses. Objects are rows of storage.objects under row-level security.
class StorageApi
{
public:
    explicit StorageApi(ServiceContext context);

    HttpReply handle(const HttpRequestView &request, const QString &subPath);

    /// From the head alone, before any body is read: the refusal of a caller without a valid
    /// token (a signed download needs none) or of a bad bucket or object name.
    static std::optional<HttpReply> admit(const HttpRequestView &head, const Jwt &jwt);
    /// Whether the request sends an object, which may be larger than other bodies.
    static bool isUpload(const HttpRequestView &head);
    static HttpReply tooLargeReply();

private:
    HttpReply upload(
        const HttpRequestView &request, const QString &bucket, const QString &name, bool replace);
    HttpReply download(const HttpRequestView &request, const QString &bucket, const QString &name);
    HttpReply sign(const HttpRequestView &request, const QString &bucket, const QString &name);
    HttpReply fetchSigned(const HttpRequestView &request, const QString &bucket, const QString &name);

    /// Claims of the caller's token, or throws the storage's refusal.
    QJsonObject callerClaims(const HttpRequestView &request);
    bool bucketExists(const QString &bucket);
    /// The object as an answer, read as `role` with `claims`; throws "Object not found".
    HttpReply objectReply(
        const QByteArray &role, const QJsonObject &claims, const QString &bucket, const QString &name);

    ServiceContext _context;
};

} // namespace tovira::standin
