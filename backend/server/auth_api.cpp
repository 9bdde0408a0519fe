/*
 * Serves the account endpoints of a Supabase-style auth server: sign-up, password and refresh
 * token grants, reading and changing the user, and logout. The request enters at handle, which
 * picks a method by path and verb and turns a thrown AuthError into the JSON reply. Sign-up and
 * the password grant end in newSession, while a refresh continues an existing session; both routes
 * build their answer in sessionReply. The other endpoints first pass authenticate, which accepts a
 * signed token only while its user and session rows exist. Users, sessions and hashed refresh
 * tokens live in the database, reached through runAsCaller as auth_admin.
 */
#include "auth_api.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tovira::standin {

namespace {

// A refusal that any step below can throw to end the request; handle is the place that turns it
// into a reply. Throw it outside a runAsCaller callback when the callback's writes have to stay,
// as refreshGrant does.
struct AuthError : std::exception
{
    int status;
    QString code;
    QString message;
    // Further top-level fields of the error body. They are put in first, so the code and message
    // fields that handle writes win over an equal key.
    QJsonObject extra;
    AuthError(int s, QString c, QString m, QJsonObject e = {})
        : status(s)
        , code(std::move(c))
        , message(std::move(m))
        , extra(std::move(e))
    {
    }
    const char *what() const noexcept override { return "auth error"; }
};

constexpr int kMinimumPasswordLength = 6;

// The hex SHA-256 of a refresh token, 64 characters. It carries no salt, so the same token gives
// the same hash and a row can be found by equality; the table never receives the token itself.
QByteArray hashToken(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex();
}

// Makes a refresh token of 40 characters from a 36-character alphabet, roughly 206 bits, drawn
// from the system's random source. The bound passed to the generator must equal the alphabet's
// length, without its closing zero character.
QByteArray randomToken()
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray token;
    for (int i = 0; i < 40; ++i)
        token += alphabet[QRandomGenerator::system()->bounded(36)];
    return token;
}

// Gives the body as an object or throws a 400, so callers need not check the parse. An empty body
// and a top-level array are refused too. Fields are not checked here: a missing or non-string one
// read with toString() becomes an empty string, which callers test for.
QJsonObject parseBody(const HttpRequestView &request)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AuthError(400, u"bad_json"_s, u"Could not parse request body as JSON"_s);
    // Database text holds no zero character: a password or e-mail address would be cut short at it.
    if (jsonHoldsZero(request.body))
        throw AuthError(400, u"validation_failed"_s, u"unsupported Unicode escape sequence"_s);
    return document.object();
}

// Applied where a password is set (signUp and updateUser), not at sign-in. The size counts UTF-16
// units: "abcde" is refused and "abcdef" passes, while a character outside the basic plane counts
// as two.
void checkPasswordStrength(const QString &password)
{
    if (password.size() < kMinimumPasswordLength)
        throw AuthError(422, u"weak_password"_s,
            u"Password should be at least %1 characters."_s.arg(kMinimumPasswordLength),
            { { u"weak_password"_s, QJsonObject { { u"reasons"_s, QJsonArray { u"length"_s } } } } });
}

} // namespace

AuthApi::AuthApi(ServiceContext context)
    : _context(context)
{
}

// The methods called here report refusals by throwing, so the error format is decided in this one
// place. For a short password a client without the version header gets code 422, error_code
// "weak_password", msg and the weak_password reasons; with the header, code itself is
// "weak_password" and the text is under message.
HttpReply AuthApi::handle(const HttpRequestView &request, const QString &subPath)
{
    // Set anew for each request and before anything can throw, because the catch below reads it;
    // otherwise the previous request's format would carry over.
    _versionedErrors = !request.header("X-Supabase-Api-Version").isEmpty();
    try {
        if (subPath == u"signup"_s && request.method == "POST")
            return signUp(request);
        if (subPath == u"token"_s && request.method == "POST")
            return token(request);
        if (subPath == u"user"_s && request.method == "GET")
            return getUser(request);
        if (subPath == u"user"_s && request.method == "PUT")
            return updateUser(request);
        if (subPath == u"logout"_s && request.method == "POST")
            return logout(request);
        // Reached for a known path with another verb as well, so GET on signup answers 404, not
        // 405.
        throw AuthError(404, u"not_found"_s, u"Not Found"_s);
    } catch (const AuthError &error) {
        QJsonObject body = error.extra;
        if (_versionedErrors) {
            body.insert(u"code"_s, error.code);
            body.insert(u"message"_s, error.message);
        } else {
            body.insert(u"code"_s, error.status);
            body.insert(u"error_code"_s, error.code);
            body.insert(u"msg"_s, error.message);
        }
        HttpReply reply = HttpReply::json(error.status, body);
        reply.setHeader("x-sb-error-code", error.code.toUtf8());
        if (_versionedErrors)
            reply.setHeader("X-Supabase-Api-Version", "2024-01-01");
        return reply;
    } catch (const PgError &) {
        // The stand-in's own statements do not fail on caller input; anything here is
        // the database being unavailable.
        HttpReply reply = HttpReply::json(503,
            QJsonObject {
                { u"code"_s, u"unexpected_failure"_s }, { u"message"_s, u"Database unavailable"_s } });
        return reply;
    }
}

// Checks the input in order, inserts the user and signs them in at once. The address is trimmed
// and lowercased before it is checked and stored, and the password grant lowercases too, so letter
// case does not matter at sign-in.
HttpReply AuthApi::signUp(const HttpRequestView &request)
{
    const QJsonObject body = parseBody(request);
    const QString email = body.value(u"email"_s).toString().trimmed().toLower();
    const QString password = body.value(u"password"_s).toString();
    const QJsonValue data = body.value(u"data"_s);
    static const QRegularExpression emailPattern(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_s);
    if (email.isEmpty() && body.value(u"phone"_s).isString())
        throw AuthError(422, u"phone_provider_disabled"_s, u"Phone signups are disabled"_s);
    if (!emailPattern.match(email).hasMatch())
        throw AuthError(400, u"validation_failed"_s, u"Unable to validate email address: invalid format"_s);
    if (password.isEmpty())
        throw AuthError(400, u"validation_failed"_s, u"Signup requires a valid password"_s);
    checkPasswordStrength(password);
    if (!data.isUndefined() && !data.isNull() && !data.isObject())
        throw AuthError(400, u"validation_failed"_s, u"data must be an object"_s);
    // Absent and null data both become an empty object here, so the column gets "{}" rather than
    // null, which the merge in updateUser relies on.
    const QByteArray metadata = QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);

    QString userId;
    try {
        // The row is stored with email_confirmed_at already set, so a later password grant does
        // not stop at its confirmation check. The salt from gen_salt becomes part of the stored
        // hash, which is how a later crypt call can repeat the calculation.
        runAsCaller(_context.db, "auth_admin", {}, [&] {
            userId = _context.db
                         .exec("insert into auth.users (email, encrypted_password, raw_user_meta_data, "
                               "email_confirmed_at, last_sign_in_at) "
                               "values ($1, extensions.crypt($2, extensions.gen_salt('bf', 8)), $3::jsonb, "
                               "now(), now()) returning id",
                             { email.toUtf8(), password.toUtf8(), metadata })
                         .text(0, 0);
            return true;
        });
    } catch (const PgError &error) {
        // 23505 is PostgreSQL's unique violation. Leaving the duplicate check to the insert means
        // two sign-ups at the same moment cannot both pass an earlier lookup.
        if (error.sqlState == u"23505"_s)
            throw AuthError(422, u"user_already_exists"_s, u"User already registered"_s);
        // The sign-up hook refuses bad metadata with a raised message; pass its text on so
        // that the caller can tell an unknown invite code from other failures.
        if (error.sqlState == u"P0001"_s)
            throw AuthError(
                400, u"validation_failed"_s, u"Database error saving new user: "_s + error.message);
        throw AuthError(500, u"unexpected_failure"_s, u"Database error saving new user"_s);
    }
    // Outside the try on purpose: a database error while making the session is not reported as a
    // failure to save the user, but goes on to handle and becomes a 503.
    return newSession(userId);
}

// The grant comes from the query string, not the body. The body is parsed only for a known grant,
// so a missing or unknown grant_type is refused whatever the body holds.
HttpReply AuthApi::token(const HttpRequestView &request)
{
    const QString grant = request.queryValue(u"grant_type"_s).value_or(QString());
    if (grant == u"password"_s)
        return passwordGrant(parseBody(request));
    if (grant == u"refresh_token"_s)
        return refreshGrant(parseBody(request));
    throw AuthError(400, u"invalid_credentials"_s, u"unsupported_grant_type"_s);
}

// The password is compared inside the query, so an unknown address and a wrong password both give
// no row and the same answer. Whether the user is banned or unconfirmed is told only once the
// password has matched.
HttpReply AuthApi::passwordGrant(const QJsonObject &body)
{
    const QString email = body.value(u"email"_s).toString().toLower();
    const QString password = body.value(u"password"_s).toString();
    if (email.isEmpty())
        throw AuthError(400, u"validation_failed"_s, u"missing email or phone"_s);
    QString userId;
    bool confirmed = false;
    bool banned = false;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        // Passing the stored hash as the salt makes crypt reuse its salt and cost, so equal
        // passwords give equal hashes. A null banned_until makes the comparison null, which
        // coalesce turns into false.
        const PgResult result = _context.db.exec(
            "select id, email_confirmed_at is not null, coalesce(banned_until > now(), "
            "false) from auth.users "
            "where email = $1 and encrypted_password = extensions.crypt($2, encrypted_password)",
            { email.toUtf8(), password.toUtf8() });
        if (result.rows() == 1) {
            userId = result.text(0, 0);
            confirmed = result.text(0, 1) == u"t"_s;
            banned = result.text(0, 2) == u"t"_s;
        }
        return true;
    });
    if (userId.isEmpty())
        throw AuthError(400, u"invalid_credentials"_s, u"Invalid login credentials"_s);
    if (banned)
        throw AuthError(400, u"user_banned"_s, u"User is banned"_s);
    if (!confirmed)
        throw AuthError(400, u"email_not_confirmed"_s, u"Email not confirmed"_s);
    return newSession(userId);
}

// Exchanges a refresh token for a new one in the same session. Each token is revoked on use and
// its successor names it as parent. Say A gave B and the answer was lost: A sent again within the
// reuse interval revokes B and gives C, also a child of A. If B had already been used, A has no
// unrevoked child left and the session ends.
HttpReply AuthApi::refreshGrant(const QJsonObject &body)
{
    const QByteArray presented = body.value(u"refresh_token"_s).toString().toUtf8();
    if (presented.isEmpty())
        throw AuthError(400, u"validation_failed"_s, u"Refresh token is not valid"_s);
    const QByteArray presentedHash = hashToken(presented);
    QString userId;
    QString sessionId;
    QByteArray issued;
    // Carries a refusal out of the callback. Throwing inside would leave the callback by an
    // exception instead of the normal return that follows the session's deletion.
    std::optional<AuthError> refusal;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        // The row lock makes two refreshes with the same token take turns, so that both do not
        // find it unrevoked and each start a successor.
        const PgResult found
            = _context.db.exec("select user_id, session_id, revoked, extract(epoch from now() - updated_at) "
                               "from auth.refresh_tokens where token_hash = $1 for update",
                { presentedHash });
        if (found.rows() == 0) {
            refusal.emplace(
                400, u"refresh_token_not_found"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s);
            return true;
        }
        userId = found.text(0, 0);
        sessionId = found.text(0, 1);
        const bool revoked = found.text(0, 2) == u"t"_s;
        // Matters only for a revoked token. Its updated_at was set when it was first used and a
        // repeat changes the child instead, so the interval runs from the first use and repeats do
        // not extend it.
        const bool recent = found.text(0, 3).toDouble() <= _context.settings.refreshReuseIntervalFor(userId);
        if (revoked) {
            const PgResult child = _context.db.exec(
                "select id from auth.refresh_tokens where parent_hash = $1 and not revoked",
                { presentedHash });
            if (!recent || child.rows() == 0) {
                // A token used twice: someone else may hold the family, so end the session.
                _context.db.exec("delete from auth.sessions where id = $1", { sessionId.toUtf8() });
                refusal.emplace(
                    400, u"refresh_token_already_used"_s, u"Invalid Refresh Token: Already Used"_s);
                return true;
            }
            // The client lost the answer to its last refresh: hand it a working token again.
            _context.db.exec(
                "update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1",
                { child.value(0, 0) });
        } else {
            _context.db.exec("update auth.refresh_tokens set revoked = true, updated_at = now() "
                             "where token_hash = $1",
                { presentedHash });
        }
        // The parent is the presented token in both branches, not the child just revoked. That
        // keeps the newest token findable if the client repeats the same old one once more.
        issued = issueRefreshToken(userId, sessionId, presentedHash);
        _context.db.exec("update auth.sessions set updated_at = now() where id = $1", { sessionId.toUtf8() });
        return true;
    });
    if (refusal)
        throw *refusal;
    return sessionReply(userId, sessionId, issued);
}

// Turns the bearer token into a user id and session id, or throws. A valid signature is not
// enough: the session row must still exist and belong to the user, so a logout or a detected token
// reuse takes effect before the access token expires.
AuthApi::Caller AuthApi::authenticate(const HttpRequestView &request)
{
    const QByteArray token = request.bearer();
    if (token.isEmpty())
        throw AuthError(401, u"no_authorization"_s, u"This endpoint requires a valid Bearer token"_s);
    const Jwt::Verified verified = _context.jwt.verify(token, 0);
    if (verified.problem == Jwt::Problem::Expired)
        throw AuthError(403, u"bad_jwt"_s,
            u"invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"_s);
    if (verified.problem != Jwt::Problem::None)
        throw AuthError(
            403, u"bad_jwt"_s, u"invalid JWT: unable to parse or verify signature, "_s + verified.text);
    Caller caller;
    caller.userId = verified.claims.value(u"sub"_s).toString();
    caller.sessionId = verified.claims.value(u"session_id"_s).toString();
    if (caller.userId.isEmpty())
        throw AuthError(403, u"bad_jwt"_s, u"invalid claim: missing sub claim"_s);
    bool sessionKnown = false;
    bool userKnown = false;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        // The column is cast to text rather than the claim to uuid, so a claim that is not a uuid
        // finds no row and gets a 403 instead of raising a database error. Later statements can
        // cast these ids to uuid because they matched here.
        userKnown
            = _context.db.exec("select 1 from auth.users where id::text = $1", { caller.userId.toUtf8() })
                  .rows()
            == 1;
        sessionKnown = _context.db
                           .exec("select 1 from auth.sessions where id::text = $1 and user_id::text = $2",
                               { caller.sessionId.toUtf8(), caller.userId.toUtf8() })
                           .rows()
            == 1;
        return true;
    });
    if (!userKnown)
        throw AuthError(403, u"user_not_found"_s, u"User from sub claim in JWT does not exist"_s);
    if (!sessionKnown)
        throw AuthError(
            403, u"session_not_found"_s, u"Session from session_id claim in JWT does not exist"_s);
    return caller;
}

// Answers from the database, not from the token's claims, so metadata changed after the token was
// signed shows up here.
HttpReply AuthApi::getUser(const HttpRequestView &request)
{
    const Caller caller = authenticate(request);
    return HttpReply::json(200, userJson(caller.userId));
}

// Changes the password, the metadata or both in one callback. All input is checked before that
// callback, and with neither field present the call just returns the user.
HttpReply AuthApi::updateUser(const HttpRequestView &request)
{
    const Caller caller = authenticate(request);
    const QJsonObject body = parseBody(request);
    if (body.contains(u"app_metadata"_s))
        throw AuthError(403, u"not_admin"_s, u"User not allowed"_s);
    if (body.contains(u"email"_s) || body.contains(u"phone"_s))
        throw AuthError(
            422, u"validation_failed"_s, u"Changing the e-mail address or phone is not supported"_s);
    const QJsonValue password = body.value(u"password"_s);
    const QJsonValue data = body.value(u"data"_s);
    if (!password.isUndefined() && !password.isString())
        throw AuthError(400, u"validation_failed"_s, u"password must be a string"_s);
    // Unlike at sign-up, an explicit null is refused here.
    if (!data.isUndefined() && !data.isObject())
        throw AuthError(400, u"validation_failed"_s, u"data must be an object"_s);
    if (password.isString())
        checkPasswordStrength(password.toString());
    bool samePassword = false;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        const QByteArray id = caller.userId.toUtf8();
        if (password.isString()) {
            samePassword = _context.db
                               .exec("select 1 from auth.users where id = $1::uuid "
                                     "and encrypted_password = extensions.crypt($2, encrypted_password)",
                                   { id, password.toString().toUtf8() })
                               .rows()
                == 1;
            // Leaves before either update, so a request that repeats the old password and also
            // brings new metadata changes neither.
            if (samePassword)
                return false;
            _context.db.exec("update auth.users set encrypted_password = extensions.crypt($2, "
                             "extensions.gen_salt('bf', 8)), "
                             "updated_at = now() where id = $1::uuid",
                { id, password.toString().toUtf8() });
            // A new password ends the user's other sessions; the one that made the request stays
            // signed in.
            _context.db.exec("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid",
                { id, caller.sessionId.toUtf8() });
        }
        if (data.isObject()) {
            // Merges at the top level, then drops the keys sent as null. Stored {"a":1,"b":2} with
            // {"b":null,"c":3} sent gives {"a":1,"c":3}. A nested object replaces the stored one
            // whole.
            _context.db.exec("update auth.users set raw_user_meta_data = (raw_user_meta_data || $2::jsonb) - "
                             "array(select key from jsonb_each($2::jsonb) where value = 'null'::jsonb), "
                             "updated_at = now() "
                             "where id = $1::uuid",
                { id, QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact) });
        }
        return true;
    });
    if (samePassword)
        throw AuthError(
            422, u"same_password"_s, u"New password should be different from the old password."_s);
    return HttpReply::json(200, userJson(caller.userId));
}

// Ends sessions by deleting their rows, after which authenticate refuses their access tokens. The
// caller is authenticated before the scope is looked at, and a missing scope means global.
HttpReply AuthApi::logout(const HttpRequestView &request)
{
    const Caller caller = authenticate(request);
    const QString scope = request.queryValue(u"scope"_s).value_or(u"global"_s);
    QByteArray sql;
    // The three statements take the same two parameters in the same order, user and then session,
    // because one exec call below serves them all.
    if (scope == u"global"_s)
        sql = "delete from auth.sessions where user_id = $1::uuid or id = $2::uuid";
    else if (scope == u"local"_s)
        sql = "delete from auth.sessions where user_id = $1::uuid and id = $2::uuid";
    else if (scope == u"others"_s)
        sql = "delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid";
    else
        throw AuthError(400, u"validation_failed"_s, u"Unsupported logout scope \"%1\""_s.arg(scope));
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        _context.db.exec(sql, { caller.userId.toUtf8(), caller.sessionId.toUtf8() });
        return true;
    });
    return HttpReply::empty(204);
}

// Starts a session for a user whose identity the caller has already established; nothing is
// checked here. The session row comes first because the refresh token needs its id. The reply is
// built after the callback ends, as userJson makes a runAsCaller call of its own.
HttpReply AuthApi::newSession(const QString &userId)
{
    QString sessionId;
    QByteArray refreshToken;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        _context.db.exec(
            "update auth.users set last_sign_in_at = now() where id = $1::uuid", { userId.toUtf8() });
        sessionId
            = _context.db
                  .exec("insert into auth.sessions (user_id) values ($1) returning id", { userId.toUtf8() })
                  .text(0, 0);
        refreshToken = issueRefreshToken(userId, sessionId, {});
        return true;
    });
    return sessionReply(userId, sessionId, refreshToken);
}

// Opens no runAsCaller itself, so it must be called from within a caller's callback, which also
// keeps the token's insert together with the caller's other writes. The returned value is the only
// plain copy: if it is lost, it cannot be read back from the table.
QByteArray AuthApi::issueRefreshToken(
    const QString &userId, const QString &sessionId, const QByteArray &parentHash)
{
    const QByteArray token = randomToken();
    _context.db.exec("insert into auth.refresh_tokens (token_hash, parent_hash, session_id, user_id) "
                     "values ($1, $2, $3, $4)",
        { hashToken(token), parentHash.isEmpty() ? std::nullopt : std::optional(parentHash),
            sessionId.toUtf8(), userId.toUtf8() });
    return token;
}

// Signs the access token and puts it in the reply with the refresh token and the user. The sub and
// session_id claims are what authenticate reads back. The metadata claims are a snapshot that
// stays as it is until another token is signed.
HttpReply AuthApi::sessionReply(
    const QString &userId, const QString &sessionId, const QByteArray &refreshToken)
{
    const QJsonObject user = userJson(userId);
    // Read once, so that the token and the reply agree: at 1000 with a lifetime of 3600, both exp
    // and expires_at are 4600.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 lifetime = _context.settings.accessTokenLifetimeFor(userId);
    const QJsonObject claims { { u"aud"_s, u"authenticated"_s }, { u"exp"_s, now + lifetime },
        { u"iat"_s, now }, { u"iss"_s, QString(_context.settings.baseUrl + u"/auth/v1"_s) },
        { u"sub"_s, userId }, { u"email"_s, user.value(u"email"_s) }, { u"phone"_s, u""_s },
        { u"app_metadata"_s, user.value(u"app_metadata"_s) },
        { u"user_metadata"_s, user.value(u"user_metadata"_s) }, { u"role"_s, u"authenticated"_s },
        { u"aal"_s, u"aal1"_s },
        { u"amr"_s, QJsonArray { QJsonObject { { u"method"_s, u"password"_s }, { u"timestamp"_s, now } } } },
        { u"session_id"_s, sessionId }, { u"is_anonymous"_s, false } };
    const QJsonObject body { { u"access_token"_s, QString::fromLatin1(_context.jwt.sign(claims)) },
        { u"token_type"_s, u"bearer"_s }, { u"expires_in"_s, lifetime }, { u"expires_at"_s, now + lifetime },
        { u"refresh_token"_s, QString::fromLatin1(refreshToken) }, { u"user"_s, user } };
    return HttpReply::json(200, body);
}

// Lets the SQL function auth.user_json decide the user's public form, shared by the session
// replies and the user endpoint. A null value is read as "{}", giving an empty object rather than
// a parse failure.
QJsonObject AuthApi::userJson(const QString &userId)
{
    QByteArray text;
    runAsCaller(_context.db, "auth_admin", {}, [&] {
        text = _context.db
                   .exec("select auth.user_json(u)::text from auth.users u where id = $1::uuid",
                       { userId.toUtf8() })
                   .value(0, 0)
                   .value_or("{}");
        return true;
    });
    return QJsonDocument::fromJson(text).object();
}

} // namespace tovira::standin
