/*
 * Turns storage requests into reads and writes of rows in storage.objects. handle parses the
 * route, picks an operation by route kind and method, and turns a thrown StorageError or PgError
 * into a JSON reply, so the operations throw instead of building error replies. Upload, download
 * and signing take their claims from the bearer token and query as the authenticated role. A
 * signed address carries its own token, so it is fetched without a bearer token and read as
 * storage_admin. admit makes the route and token checks from the head alone, and the operations
 * repeat them.
 */
#include "storage_api.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

constexpr qint64 kMaxSignedLifetime = 7 * 24 * 3600;

// Thrown by the helpers and operations below, and turned into a reply by handle or admit.
// statusCode is the text for the JSON body, not the HTTP status, and an empty code is left out of
// the body.
struct StorageError : std::exception
{
    QString statusCode;
    QString error;
    QString message;
    QString code;
    StorageError(QString s, QString e, QString m, QString c = {})
        : statusCode(std::move(s))
        , error(std::move(e))
        , message(std::move(m))
        , code(std::move(c))
    {
    }
    const char *what() const noexcept override { return "storage error"; }
};

StorageError notFound()
{
    return StorageError(u"404"_s, u"not_found"_s, u"Object not found"_s, u"NoSuchKey"_s);
}

// The HTTP status and the statusCode in the body are separate: notFound goes out as HTTP 400 with
// "404" in the body. A statusCode of "500" overrides httpStatus.
HttpReply storageErrorReply(const StorageError &error, int httpStatus = 400)
{
    QJsonObject body { { u"statusCode"_s, error.statusCode }, { u"error"_s, error.error },
        { u"message"_s, error.message } };
    if (!error.code.isEmpty())
        body.insert(u"code"_s, error.code);
    return HttpReply::json(error.statusCode == u"500"_s ? 500 : httpStatus, body);
}

// One object route: object/sign/<bucket>/<name>, object/authenticated/<bucket>/<name> or
// object/<bucket>/<name>.
struct ObjectRoute
{
    enum class Kind { Plain, Sign, Authenticated } kind = Kind::Plain;
    QString bucket;
    QString name;
};

// Splits at the first slash after the prefix, so the bucket holds no slash but the name may:
// object/sign/b/x/y.pdf gives kind Sign, bucket b and name x/y.pdf. Callers can count on a
// non-empty bucket and name, since anything else throws.
ObjectRoute parseRoute(const QString &subPath)
{
    if (!subPath.startsWith(u"object/"_s))
        throw StorageError(u"404"_s, u"not_found"_s, u"Route not found"_s);
    ObjectRoute route;
    // Drops the 7 characters of object/; the 5 and 14 below are the lengths of sign/ and
    // authenticated/. Those words are read as route kinds first, so object/sign/x does not reach a
    // bucket called sign.
    QString rest = subPath.mid(7);
    if (rest.startsWith(u"sign/"_s)) {
        route.kind = ObjectRoute::Kind::Sign;
        rest = rest.mid(5);
    } else if (rest.startsWith(u"authenticated/"_s)) {
        route.kind = ObjectRoute::Kind::Authenticated;
        rest = rest.mid(14);
    }
    const qsizetype slash = rest.indexOf(u'/');
    route.bucket = slash < 0 ? rest : rest.left(slash);
    route.name = slash < 0 ? QString() : rest.mid(slash + 1);
    // Names are database text, which holds no zero character: one would cut the name short.
    if (route.bucket.contains(QChar(0)))
        throw StorageError(
            u"400"_s, u"InvalidBucketName"_s, u"The bucket name is invalid"_s, u"InvalidBucketName"_s);
    // object/b has no second slash, so its name is empty and refused here. object/b//x gives the
    // name /x, refused for its leading slash.
    if (route.bucket.isEmpty() || route.name.isEmpty() || route.name.contains(u"//"_s)
        || route.name.startsWith(u'/') || route.name.contains(QChar(0)))
        throw StorageError(u"400"_s, u"InvalidKey"_s,
            u"Invalid key: %1"_s.arg(QString(route.name).remove(QChar(0))), u"InvalidKey"_s);
    return route;
}

// Claims of the caller's token, or the storage's refusal.
QJsonObject callerClaimsOf(const HttpRequestView &request, const Jwt &jwt)
{
    const QByteArray token = request.bearer();
    if (token.isEmpty())
        throw StorageError(
            u"403"_s, u"Unauthorized"_s, u"headers must have required property 'authorization'"_s);
    const Jwt::Verified verified = jwt.verify(token);
    if (verified.problem != Jwt::Problem::None)
        throw StorageError(u"403"_s, u"Unauthorized"_s, verified.text, u"InvalidJWT"_s);
    // A valid signature is not enough. Tokens made by sign carry url, iat and exp but no role, so
    // a download token sent as a bearer token ends here.
    if (verified.claims.value(u"role"_s).toString() != u"authenticated"_s)
        throw StorageError(
            u"403"_s, u"Unauthorized"_s, u"new row violates row-level security policy"_s, u"AccessDenied"_s);
    return verified.claims;
}

struct FilePart
{
    QByteArray bytes;
    QByteArray contentType;
    QByteArray cacheControl;
};

// The file part of a multipart/form-data body, with the cacheControl field if sent.
std::optional<FilePart> parseMultipart(const QByteArray &body, const QByteArray &contentType)
{
    // Accepts the boundary quoted or bare: both forms of X capture X, which makes the delimiter
    // --X.
    static const QRegularExpression boundaryPattern(uR"re(boundary="?([^";]+)"?)re"_s);
    const auto match = boundaryPattern.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    std::optional<FilePart> file;
    QByteArray cacheControl;
    qsizetype position = body.indexOf(delimiter);
    // At the top of each round position is at the start of a delimiter. Two dashes right after it
    // mark the end of the body.
    while (position >= 0) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            break;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", position);
        // The content stops before the CRLF in front of the next delimiter, so that CRLF is not
        // stored with the file. If the blank line after the headers or the next delimiter is
        // missing, as in a body cut short, the whole body is refused.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), headerEnd);
        if (headerEnd < 0 || next < 0)
            return std::nullopt;
        const QByteArray headers = body.mid(position, headerEnd - position);
        const QByteArray content = body.mid(headerEnd + 4, next - headerEnd - 4);
        QByteArray partType = "application/octet-stream";
        QByteArray disposition;
        // Splitting at the line feed leaves a carriage return on the line, which trimmed removes.
        for (const QByteArray &line : headers.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            if (key == "content-type")
                partType = line.mid(colon + 1).trimmed();
            else if (key == "content-disposition")
                disposition = line.mid(colon + 1).trimmed();
        }
        // A part with filename= becomes the file even if another was chosen before; a part without
        // it counts just while no file is found and it is not the metadata field. The cacheControl
        // value is kept aside because its part may come before or after the file.
        if (disposition.contains("name=\"cacheControl\""))
            cacheControl = content.trimmed();
        else if (disposition.contains("filename=") || (!disposition.contains("name=\"metadata\"") && !file))
            file = FilePart { content, partType, {} };
        position = next + 2;
    }
    if (file && !cacheControl.isEmpty())
        file->cacheControl = "max-age=" + cacheControl;
    return file;
}

} // namespace

StorageApi::StorageApi(ServiceContext context)
    : _context(context)
{
}

HttpReply StorageApi::handle(const HttpRequestView &request, const QString &subPath)
{
    // PUT is an upload that replaces, authenticated routes take GET alone, and a pairing not
    // listed ends in the 404. parseRoute runs inside the try so that its errors become replies
    // too.
    try {
        const ObjectRoute route = parseRoute(subPath);
        using Kind = ObjectRoute::Kind;
        const Kind kind = route.kind;
        const QString &bucket = route.bucket;
        const QString &name = route.name;
        if (kind == Kind::Sign && request.method == "POST")
            return sign(request, bucket, name);
        if (kind == Kind::Sign && request.method == "GET")
            return fetchSigned(request, bucket, name);
        if (kind != Kind::Sign && request.method == "GET")
            return download(request, bucket, name);
        if (kind == Kind::Plain && (request.method == "POST" || request.method == "PUT"))
            return upload(request, bucket, name, request.method == "PUT");
        throw StorageError(u"404"_s, u"not_found"_s, u"Route not found"_s);
    } catch (const StorageError &error) {
        return storageErrorReply(error);
    } catch (const PgError &error) {
        // 42501 and 23505 are PostgreSQL's codes for insufficient privilege and unique violation.
        // A write refused by a policy is answered as Unauthorized, and a repeated upload without
        // upsert as Duplicate.
        if (error.sqlState == u"42501"_s)
            return HttpReply::json(400,
                QJsonObject { { u"statusCode"_s, u"403"_s }, { u"error"_s, u"Unauthorized"_s },
                    { u"message"_s, u"new row violates row-level security policy"_s },
                    { u"code"_s, u"AccessDenied"_s } });
        if (error.sqlState == u"23505"_s)
            return HttpReply::json(400,
                QJsonObject { { u"statusCode"_s, u"409"_s }, { u"error"_s, u"Duplicate"_s },
                    { u"message"_s, u"The resource already exists"_s },
                    { u"code"_s, u"KeyAlreadyExists"_s } });
        return HttpReply::json(400,
            QJsonObject { { u"statusCode"_s, u"400"_s }, { u"error"_s, u"InvalidRequest"_s },
                { u"message"_s, error.message } });
    }
}

QJsonObject StorageApi::callerClaims(const HttpRequestView &request)
{
    return callerClaimsOf(request, _context.jwt);
}

bool StorageApi::isUpload(const HttpRequestView &head)
{
    // Signing is also a POST under object/, but it sends a small JSON body, so it does not count
    // as an upload.
    return (head.method == "POST" || head.method == "PUT") && head.path.startsWith(u"/storage/v1/object/"_s)
        && !head.path.startsWith(u"/storage/v1/object/sign/"_s);
}

HttpReply StorageApi::tooLargeReply()
{
    return storageErrorReply(StorageError(u"413"_s, u"Payload too large"_s,
                                 u"The object exceeded the maximum allowed size"_s, u"EntityTooLarge"_s),
        413);
}

std::optional<HttpReply> StorageApi::admit(const HttpRequestView &head, const Jwt &jwt)
{
    try {
        // 12 is the length of /storage/v1/, which leaves the sub-path form that parseRoute
        // expects. Whether the method suits the route is left to handle.
        const ObjectRoute route = parseRoute(head.path.mid(12));
        // A signed address stands in for the token; every other route needs one.
        if (!(route.kind == ObjectRoute::Kind::Sign && head.method == "GET"))
            (void)callerClaimsOf(head, jwt);
    } catch (const StorageError &error) {
        return storageErrorReply(error);
    }
    return std::nullopt;
}

bool StorageApi::bucketExists(const QString &bucket)
{
    bool exists = false;
    // Asks as storage_admin without claims, so the answer does not hang on the caller's role and
    // upload can tell a missing bucket from a refused insert.
    runAsCaller(_context.db, "storage_admin", {}, [&] {
        exists = _context.db.exec("select 1 from storage.buckets where id = $1", { bucket.toUtf8() }).rows()
            == 1;
        return true;
    });
    return exists;
}

HttpReply StorageApi::upload(
    const HttpRequestView &request, const QString &bucket, const QString &name, bool replace)
{
    const QJsonObject claims = callerClaims(request);
    if (!bucketExists(bucket))
        throw StorageError(u"404"_s, u"Bucket not found"_s, u"Bucket not found"_s, u"NoSuchBucket"_s);
    // Begins as a raw upload, with the body as the file. A multipart body replaces all three
    // fields, so the request's own Cache-Control header is not carried over; the defaults below
    // then fill whatever is still empty.
    FilePart file { request.body, request.header("Content-Type"), request.header("Cache-Control") };
    if (file.contentType.startsWith("multipart/")) {
        const auto part = parseMultipart(request.body, file.contentType);
        if (!part)
            throw StorageError(u"400"_s, u"InvalidRequest"_s, u"The multipart body could not be read"_s);
        file = *part;
    }
    if (file.contentType.isEmpty())
        file.contentType = "application/octet-stream";
    if (file.cacheControl.isEmpty())
        file.cacheControl = "no-cache";
    const bool upsert = request.header("x-upsert").trimmed() == "true";

    QString id;
    const QByteArray owner = claims.value(u"sub"_s).toString().toUtf8();
    runAsCaller(_context.db, "authenticated", claims, [&] {
        // nullif turns an empty owner into null, because PostgreSQL cannot cast an empty text to
        // uuid.
        QByteArray sql
            = "insert into storage.objects (bucket_id, name, owner, content, mime_type, cache_control) "
              "values ($1, $2, nullif($3, '')::uuid, $4, $5, $6) ";
        // Without this clause an existing object makes the insert fail as a duplicate. With it the
        // row keeps its owner, which is not among the updated columns.
        if (upsert || replace)
            sql += "on conflict (bucket_id, name) do update set content = excluded.content, "
                   "mime_type = excluded.mime_type, cache_control = excluded.cache_control, updated_at = "
                   "now() ";
        sql += "returning id";
        // The one true flag stands at the place of the content parameter: file bytes may hold
        // zeros and go in binary form, while the other values go as text. A column added to the
        // statement needs its flag at the same place.
        id = _context.db
                 .execBinary(sql,
                     { bucket.toUtf8(), name.toUtf8(), owner, file.bytes, file.contentType,
                         file.cacheControl },
                     { false, false, false, true, false, false }, false)
                 .text(0, 0);
        return true;
    });
    return HttpReply::json(200, QJsonObject { { u"Id"_s, id }, { u"Key"_s, QString(bucket + u'/' + name) } });
}

HttpReply StorageApi::download(const HttpRequestView &request, const QString &bucket, const QString &name)
{
    const QJsonObject claims = callerClaims(request);
    return objectReply("authenticated", claims, bucket, name);
}

HttpReply StorageApi::objectReply(
    const QByteArray &role, const QJsonObject &claims, const QString &bucket, const QString &name)
{
    PgResult result;
    runAsCaller(_context.db, role, claims, [&] {
        result = _context.db.execBinary("select content, mime_type, cache_control from storage.objects "
                                        "where bucket_id = $1 and name = $2",
            { bucket.toUtf8(), name.toUtf8() }, { false, false }, true);
        return true;
    });
    // Under a caller's role a row hidden by a policy looks the same as a missing one, so the reply
    // does not tell them apart.
    if (result.rows() != 1)
        throw notFound();
    HttpReply reply = HttpReply::empty(200);
    reply.body = result.value(0, 0).value_or(QByteArray());
    reply.setHeader("Content-Type", result.value(0, 1).value_or("application/octet-stream"));
    reply.setHeader("Cache-Control", result.value(0, 2).value_or("no-cache"));
    return reply;
}

HttpReply StorageApi::sign(const HttpRequestView &request, const QString &bucket, const QString &name)
{
    const QJsonObject claims = callerClaims(request);
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    const QJsonValue expiresIn = body.object().value(u"expiresIn"_s);
    // The range is tested before the cast, because converting a double outside the range of qint64
    // is undefined. 3600 passes, 1.5 is refused because it casts to 1, and 604801 passes here but
    // fails the next test.
    if (!body.isObject() || !expiresIn.isDouble() || expiresIn.toDouble() < 1 || expiresIn.toDouble() > 1e15
        || expiresIn.toDouble() != static_cast<double>(static_cast<qint64>(expiresIn.toDouble())))
        throw StorageError(
            u"400"_s, u"InvalidRequest"_s, u"body/expiresIn must be an integer of at least 1"_s);
    // An address is a bearer credential to a patient's file: it may not outlive a week.
    if (expiresIn.toDouble() > kMaxSignedLifetime)
        throw StorageError(u"400"_s, u"InvalidRequest"_s,
            u"body/expiresIn must be at most %1 seconds (one week)"_s.arg(kMaxSignedLifetime));
    bool visible = false;
    // The caller's right to the object is settled here, since fetchSigned later reads as
    // storage_admin. Whoever holds the address can fetch the object until the token expires, even
    // if the caller loses access meanwhile.
    runAsCaller(_context.db, "authenticated", claims, [&] {
        visible = _context.db
                      .exec("select 1 from storage.objects where bucket_id = $1 and name = $2",
                          { bucket.toUtf8(), name.toUtf8() })
                      .rows()
            == 1;
        return true;
    });
    if (!visible)
        throw notFound();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The url claim ties the token to one object. With now at 1000 and expiresIn at 60, exp is
    // 1060.
    const QByteArray token = _context.jwt.sign(QJsonObject { { u"url"_s, QString(bucket + u'/' + name) },
        { u"iat"_s, now }, { u"exp"_s, now + static_cast<qint64>(expiresIn.toDouble()) } });
    // A single arg call fills the three places in one pass, so a %3 inside an object name is not
    // taken for a place.
    return HttpReply::json(200,
        QJsonObject { { u"signedURL"_s,
            u"/object/sign/%1/%2?token=%3"_s.arg(bucket, name, QString::fromLatin1(token)) } });
}

HttpReply StorageApi::fetchSigned(const HttpRequestView &request, const QString &bucket, const QString &name)
{
    const QByteArray token = request.queryValue(u"token"_s).value_or(QString()).toUtf8();
    if (token.isEmpty())
        throw StorageError(u"400"_s, u"InvalidJWT"_s, u"querystring must have required property 'token'"_s);
    const Jwt::Verified verified = _context.jwt.verify(token, 0);
    if (verified.problem == Jwt::Problem::Expired)
        throw StorageError(
            u"400"_s, u"InvalidJWT"_s, u"\"exp\" claim timestamp check failed"_s, u"InvalidJWT"_s);
    if (verified.problem != Jwt::Problem::None)
        throw StorageError(u"400"_s, u"InvalidJWT"_s, verified.text, u"InvalidJWT"_s);
    // The bucket holds no slash, so the joined text stands for exactly one bucket and name. A
    // token without a url claim gives an empty text, which cannot match.
    if (verified.claims.value(u"url"_s).toString() != bucket + u'/' + name)
        throw StorageError(u"400"_s, u"InvalidSignature"_s, u"Invalid signature"_s, u"InvalidSignature"_s);
    // The signature stands in for the caller: the object is read past row-level security.
    HttpReply reply = objectReply("storage_admin", {}, bucket, name);
    // The presence of the parameter is enough; its value is not read.
    if (request.queryValue(u"download"_s))
        reply.setHeader("Content-Disposition", "attachment");
    return reply;
}

} // namespace tovira::standin
