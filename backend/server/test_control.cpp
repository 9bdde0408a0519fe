/*
 * Lets a test change settings, plant faults and edit app versions while the server runs. handle
 * checks refusal first, reads the body as a JSON object and picks the action from the sub-path and
 * method. addFault appends to _faults; takeFault later finds the entry that fits a request and
 * returns a copy, leaving it to the caller to carry the fault out. _faults has no lock, so these
 * calls must not run on several threads at once.
 */
#include "test_control.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

HttpReply controlError(int status, const QString &message)
{
    return HttpReply::json(status, QJsonObject { { u"message"_s, message } });
}

} // namespace

TestControl::TestControl(ServiceContext context, bool enabled, QByteArray token)
    : _context(context)
    , _enabled(enabled)
    , _token(std::move(token))
{
}

// Takes the first fault, in the order added, whose given conditions all hold; empty ones are
// skipped. A later fault that would also fit is not counted down, so it takes effect once the
// earlier one is used up or removed.
std::optional<TestControl::Fault> TestControl::takeFault(const HttpRequestView &request)
{
    for (qsizetype i = 0; i < _faults.size(); ++i) {
        Fault &fault = _faults[i];
        if (!fault.method.isEmpty() && fault.method != request.method)
            continue;
        if (!fault.user.isEmpty()
            && _context.jwt.verify(request.bearer()).claims.value(u"sub"_s).toString() != fault.user)
            continue;
        // A table must match the whole path, so "rpc/x" fits /rest/v1/rpc/x and nothing below it,
        // while a path fault fits whatever begins with its prefix.
        const bool matches = fault.table.isEmpty() ? request.path.startsWith(fault.pathPrefix)
                                                   : request.path == u"/rest/v1/"_s + fault.table;
        if (!matches)
            continue;
        if (!fault.query.isEmpty()
            && std::none_of(request.query.begin(), request.query.end(), [&](const auto &parameter) {
                   return parameter.first + u'=' + parameter.second == fault.query;
               }))
            continue;
        // Copied before the countdown, because removeAt destroys the element that fault refers to.
        // With remaining at 2 the first match leaves 1 and the second removes the entry; -1 fails
        // the test and stays.
        const Fault taken = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            _faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

std::optional<HttpReply> TestControl::refusal(const HttpRequestView &request) const
{
    if (!_enabled)
        return controlError(404, u"Not Found"_s);
    // An empty configured token refuses every request, since an empty header would otherwise equal
    // it.
    if (_token.isEmpty() || !equalInConstantTime(request.header("X-Standin-Control"), _token))
        return controlError(401, u"control token missing or wrong"_s);
    return std::nullopt;
}

HttpReply TestControl::handle(const HttpRequestView &request, const QString &subPath)
{
    if (auto refused = refusal(request))
        return *refused;
    QJsonObject body;
    // A blank body counts as an empty object, so a DELETE needs none and then clears everything.
    if (!request.body.trimmed().isEmpty()) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return controlError(400, u"body must be a JSON object"_s);
        body = document.object();
    }
    if (subPath == u"settings"_s && request.method == "POST")
        return updateSettings(body);
    if (subPath == u"faults"_s && request.method == "POST")
        return addFault(body);
    if (subPath == u"faults"_s && request.method == "DELETE") {
        const QString user = body.value(u"user"_s).toString();
        // With a user given, faults that name no user stay, although they can also hit that user's
        // requests.
        _faults.removeIf([&](const Fault &fault) { return user.isEmpty() || fault.user == user; });
        return HttpReply::empty(204);
    }
    if (subPath == u"app-versions"_s && request.method == "POST")
        return putAppVersion(body);
    if (subPath == u"app-versions"_s && request.method == "DELETE") {
        runAsCaller(_context.db, "service_role", {}, [&] {
            const QString platform = body.value(u"platform"_s).toString();
            // An empty platform is sent as null, which makes the first condition true and deletes
            // all rows.
            _context.db.exec("delete from public.app_versions where $1::text is null or platform = $1",
                { platform.isEmpty() ? std::nullopt : std::optional(platform.toUtf8()) });
            return true;
        });
        return HttpReply::empty(204);
    }
    return controlError(404, u"Not Found"_s);
}

HttpReply TestControl::updateSettings(const QJsonObject &body)
{
    // With "user" the values hold for that user's requests only (null removes one). Every
    // value is checked before any is set, so a bad body changes nothing.
    const QString user = body.value(u"user"_s).toString();
    // One row per setting, with pointers to where its values are kept. A null byUser marks a
    // setting that exists for the whole server only. A new setting needs just a new row, as both
    // loops below work from this table.
    struct Known
    {
        QString key;
        int minimum;
        int *global;
        QHash<QString, int> *byUser;
    };
    ServerSettings &s = _context.settings;
    const Known known[] = {
        { u"max_rows"_s, 1, &s.maxRows, &s.maxRowsByUser },
        { u"access_token_lifetime"_s, 1, &s.accessTokenLifetime, &s.accessTokenLifetimeByUser },
        { u"refresh_reuse_interval"_s, 0, &s.refreshReuseInterval, &s.refreshReuseIntervalByUser },
        { u"idle_timeout"_s, 1, &s.http.idleTimeout, nullptr },
        { u"header_timeout"_s, 1, &s.http.headTimeout, nullptr },
        { u"body_timeout"_s, 1, &s.http.bodyTimeout, nullptr },
    };
    for (const auto &k : known) {
        const QJsonValue value = body.value(k.key);
        if (value.isUndefined())
            continue;
        if (!user.isEmpty() && !k.byUser)
            return controlError(400, u"%1 cannot be set for one user"_s.arg(k.key));
        // null passes just with a user, where the second loop reads it as removal; without one it
        // fails the number test below.
        if (value.isNull() && !user.isEmpty())
            continue;
        // toInt gives 0 for a number that is not whole or does not fit an int, so 1.5 and
        // 3000000000 differ from their converted value and are refused.
        if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInt())
            || value.toInt() < k.minimum)
            return controlError(400, u"%1 must be a whole number of at least %2"_s.arg(k.key).arg(k.minimum));
    }
    for (const auto &k : known) {
        const QJsonValue value = body.value(k.key);
        if (value.isUndefined())
            continue;
        if (user.isEmpty())
            *k.global = value.toInt();
        else if (value.isNull())
            k.byUser->remove(user);
        else
            k.byUser->insert(user, value.toInt());
    }
    return HttpReply::empty(204);
}

HttpReply TestControl::addFault(const QJsonObject &body)
{
    Fault fault;
    const QString kind = body.value(u"kind"_s).toString(u"status"_s);
    if (kind == u"status"_s)
        fault.kind = Fault::Kind::Status;
    else if (kind == u"drop"_s)
        fault.kind = Fault::Kind::Drop;
    else if (kind == u"hang"_s)
        fault.kind = Fault::Kind::Hang;
    else
        return controlError(400, u"kind must be status, drop or hang"_s);
    fault.table = body.value(u"table"_s).toString();
    fault.pathPrefix = body.value(u"path"_s).toString();
    // Equal answers mean that both are empty or both are given, and either case is refused.
    if (fault.table.isEmpty() == fault.pathPrefix.isEmpty())
        return controlError(400, u"give exactly one of table and path"_s);
    // Upper case because takeFault compares the method exactly, so "get" fits GET requests.
    fault.method = body.value(u"method"_s).toString().toUpper().toUtf8();
    fault.query = body.value(u"query"_s).toString();
    fault.user = body.value(u"user"_s).toString();
    fault.status = body.value(u"status"_s).toInt(500);
    if (fault.status < 100 || fault.status > 599)
        return controlError(400, u"status must be an HTTP status"_s);
    // Any JSON body may be given, so a fault can also stand for an answer the schema cannot
    // produce (two rows where one is kept, say).
    const QJsonValue answer = body.value(u"body"_s);
    // A missing body, or one that is neither object nor array, gets the default error text.
    if (answer.isObject())
        fault.body = QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact);
    else if (answer.isArray())
        fault.body = QJsonDocument(answer.toArray()).toJson(QJsonDocument::Compact);
    else
        fault.body = R"({"code":"XX000","details":null,"hint":null,"message":"injected fault"})";
    fault.executed = body.value(u"executed"_s).toBool(false);
    if (fault.executed && fault.kind != Fault::Kind::Drop)
        return controlError(400, u"executed applies to drop faults only"_s);
    // Left out, times becomes -1, which takeFault does not count down. 0 is refused because it
    // would also fail the countdown test and so last without end.
    fault.remaining = body.value(u"times"_s).toInt(-1);
    if (fault.remaining == 0)
        return controlError(400, u"times must be positive when given"_s);
    _faults.append(fault);
    return HttpReply::empty(204);
}

HttpReply TestControl::putAppVersion(const QJsonObject &body)
{
    const QString platform = body.value(u"platform"_s).toString();
    // toString gives an empty text for a platform that is not text, so one test covers both cases.
    // The other two must be texts but may be empty.
    if (platform.isEmpty() || !body.value(u"latest_version"_s).isString()
        || !body.value(u"download_url"_s).isString())
        return controlError(400, u"platform, latest_version and download_url are required texts"_s);
    const QJsonValue notes = body.value(u"release_notes"_s);
    runAsCaller(_context.db, "service_role", {}, [&] {
        // A platform keeps one row, which a second call overwrites. Notes that are missing or not
        // text are stored as null, so leaving them out also clears earlier notes.
        _context.db.exec(
            "insert into public.app_versions (platform, latest_version, download_url, release_notes) "
            "values ($1, $2, $3, $4) on conflict (platform) do update set "
            "latest_version = excluded.latest_version, download_url = excluded.download_url, "
            "release_notes = excluded.release_notes, updated_at = now()",
            { platform.toUtf8(), body.value(u"latest_version"_s).toString().toUtf8(),
                body.value(u"download_url"_s).toString().toUtf8(),
                notes.isString() ? std::optional(notes.toString().toUtf8()) : std::nullopt });
        return true;
    });
    return HttpReply::empty(204);
}

} // namespace tovira::standin
