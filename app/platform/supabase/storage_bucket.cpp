/*
 * Uploads files to a storage bucket and obtains signed download addresses, as coroutines over the
 * shared backend client. Both calls copy the client pointer and bucket name before their first
 * suspension, check the object path, build the request by hand and pass it to sendAuthorized,
 * which adds the credentials and throws on an error answer. The object itself keeps only a guarded
 * client pointer and a name, so a temporary bucket may end while its request is still running.
 */
#include "platform/supabase/storage_bucket.h"

#include "platform/supabase/backend_errors.h"
#include "platform/supabase/supabase_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

BackendFailure clientGone()
{
    return networkFailure(BackendFailure::NetworkKind::Other, u"The backend client was closed."_s);
}

QString objectAddressPath(const QString &bucket, const QString &path)
{
    // The slash is exempt from encoding in the path but not in the bucket name, so folders stay
    // separate segments: "a b/c#1.pdf" becomes "a%20b/c%231.pdf". The result is pure ASCII, which
    // makes the Latin-1 conversion lossless.
    return QString::fromLatin1(QUrl::toPercentEncoding(bucket) + '/' + QUrl::toPercentEncoding(path, "/"));
}

// A path that could leave the bucket's folder once the server resolves it: every segment must
// be a plain name, so "..", ".", an empty segment, a backslash or a NUL are refused whole.
void checkObjectPath(const QString &path)
{
    // split keeps empty parts, so "a//b", a leading or trailing slash and an empty path each yield
    // an empty segment and are refused.
    const QStringList segments = path.split(u'/');
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == u"."_s || segment == u".."_s || segment.contains(u'\\')
            || segment.contains(QChar(0)))
            throw BackendFailure::storage(u"The file's storage path is not valid."_s, u"InvalidKey"_s);
    }
}

QByteArray quotedFileName(const QString &path)
{
    // Only the last segment is sent. It lands inside a quoted header parameter, where a quote or
    // line break would end the value early, so `docs/a"b.pdf` gives `a_b.pdf`.
    QString name = path.section(u'/', -1);
    name.replace(u'"', u'_').replace(u'\r', u'_').replace(u'\n', u'_');
    return name.toUtf8();
}

} // namespace

StorageBucket::StorageBucket(SupabaseClient *client, QString bucket)
    : _client(client)
    , _bucket(std::move(bucket))
{
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, StorageUploadOptions options) const
{
    QPointer<SupabaseClient> client = _client;
    const QString bucket = _bucket;
    if (!client)
        throw clientGone();
    checkObjectPath(path);

    const QByteArray boundary = "----tovira" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n";
    body += options.cacheControl.toUtf8() + "\r\n";
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"\"; filename=\"" + quotedFileName(path) + "\"\r\n";
    body += "Content-Type: " + options.contentType.toUtf8() + "\r\n\r\n";
    body += bytes;
    // The closing delimiter needs its own leading line break, because the file bytes may not end
    // in one, and the two trailing dashes mark the end of the form.
    body += "\r\n--" + boundary + "--\r\n";

    HttpRequest request;
    request.method = "POST";
    request.url = client->serviceUrl(u"/storage/v1/object/"_s + objectAddressPath(bucket, path));
    request.deadline = client->options().uploadTimeout;
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = std::move(body);

    const HttpResponse response
        = co_await client->sendAuthorized(BackendService::Storage, std::move(request));
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    // An unreadable body or a missing "Key" does not fail the upload: the key is then composed
    // from the bucket and path that were sent.
    co_return answer.value("Key"_L1).toString(bucket + u'/' + path);
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, int expiresInSeconds) const
{
    QPointer<SupabaseClient> client = _client;
    const QString bucket = _bucket;
    if (!client)
        throw clientGone();
    checkObjectPath(path);

    HttpRequest request;
    request.method = "POST";
    request.url = client->serviceUrl(u"/storage/v1/object/sign/"_s + objectAddressPath(bucket, path));
    request.deadline = client->options().requestTimeout;
    request.setHeader("Content-Type", "application/json");
    request.body
        = QJsonDocument(QJsonObject { { "expiresIn"_L1, expiresInSeconds } }).toJson(QJsonDocument::Compact);

    const HttpResponse response
        = co_await client->sendAuthorized(BackendService::Storage, std::move(request));
    // Unlike upload, this call needs the client again after the answer, to build the full address,
    // so the pointer is checked a second time.
    if (!client)
        throw clientGone();
    const QString signedPath
        = QJsonDocument::fromJson(response.body).object().value("signedURL"_L1).toString();
    if (signedPath.isEmpty())
        throw malformedAnswer(
            BackendService::Storage, u"The storage answered without a signed address."_s, response.status);
    // The signed path is relative to the storage address.
    const QUrl address(client->serviceUrl(u"/storage/v1"_s).toString() + signedPath, QUrl::TolerantMode);
    if (!address.isValid())
        throw malformedAnswer(
            BackendService::Storage, u"The storage answered with an unusable address."_s, response.status);
    co_return address;
}

} // namespace tovira
