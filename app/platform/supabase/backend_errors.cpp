/*
 * Turns error answers and transport errors into BackendFailure values, keeping no state. An HTTP
 * error body is parsed once as a JSON object, and the service decides which of its keys supply the
 * message, code, details and hint. Text lookups go through two small helpers, and a message found
 * under no key falls back to the raw body or the status.
 */
#include "platform/supabase/backend_errors.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// A number or null counts as absent here, which lets a numeric `code` fall through to the next
// source. An empty string still counts as present, unlike in firstText.
std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// The order of the keys is their priority; an empty text is passed over so that a later key can
// still supply the message.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<QLatin1StringView> keys)
{
    for (const auto key : keys) {
        if (auto text = textOf(object, key); text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

QString fallbackMessage(const HttpResponse &response)
{
    // A short JSON body with none of the expected keys is shown as it came; one longer than 500
    // characters, such as an HTML page, gives way to the status sentence.
    const QString text = QString::fromUtf8(response.body).trimmed();
    if (!text.isEmpty() && text.size() <= 500)
        return text;
    return u"The server answered with HTTP status %1."_s.arg(response.status);
}

BackendFailure::Kind kindOf(BackendService service)
{
    switch (service) {
    case BackendService::Auth:
        return BackendFailure::Kind::Auth;
    case BackendService::Rest:
        return BackendFailure::Kind::Rest;
    case BackendService::Storage:
        return BackendFailure::Kind::Storage;
    }
    return BackendFailure::Kind::Rest;
}

} // namespace

BackendFailure failureFromResponse(BackendService service, const HttpResponse &response)
{
    // Invalid JSON or a top-level list gives an empty object, so the lookups below simply miss and
    // need no separate error path.
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    QString message;
    std::optional<QString> code;
    std::optional<QString> details;
    std::optional<QString> hint;

    switch (service) {
    case BackendService::Auth:
        // Versioned bodies carry a text `code`; legacy ones a numeric `code` beside `error_code`;
        // OAuth-style ones only `error` and `error_description`.
        message = firstText(body, { "msg"_L1, "message"_L1, "error_description"_L1, "error"_L1 })
                      .value_or(fallbackMessage(response));
        code = textOf(body, "code"_L1);
        if (!code)
            code = textOf(body, "error_code"_L1);
        // {"error":"invalid_grant","error_description":"Bad login"} gives the message "Bad login"
        // and the code "invalid_grant". Without a description, `error` can only serve as the
        // message.
        if (!code && body.contains("error_description"_L1))
            code = textOf(body, "error"_L1);
        if (!code && !response.header("x-sb-error-code").isEmpty())
            code = QString::fromUtf8(response.header("x-sb-error-code"));
        break;
    case BackendService::Rest:
        message = firstText(body, { "message"_L1 }).value_or(fallbackMessage(response));
        code = textOf(body, "code"_L1);
        details = textOf(body, "details"_L1);
        hint = textOf(body, "hint"_L1);
        break;
    case BackendService::Storage:
        // The HTTP status is 400 for most handled errors; the logical one is the text `statusCode`.
        message = firstText(body, { "message"_L1, "error_description"_L1, "error"_L1 })
                      .value_or(fallbackMessage(response));
        // An HTTP 400 whose body has statusCode "404" gets the code "404", while the failure's
        // HTTP status stays 400.
        code = textOf(body, "statusCode"_L1);
        if (!code)
            code = textOf(body, "code"_L1);
        // With this last step a storage failure has a code whatever the body held.
        if (!code)
            code = QString::number(response.status);
        details = textOf(body, "error"_L1);
        break;
    }
    BackendFailure failure(kindOf(service), message, code, response.status);
    failure.details = details;
    failure.hint = hint;
    return failure;
}

BackendFailure networkFailure(BackendFailure::NetworkKind kind, const QString &message)
{
    return BackendFailure::network(kind, message);
}

BackendFailure malformedAnswer(BackendService service, const QString &message, int httpStatus)
{
    return BackendFailure(kindOf(service), message, std::nullopt, httpStatus);
}

BackendFailure::NetworkKind networkKindOf(QNetworkReply::NetworkError error)
{
    using Kind = BackendFailure::NetworkKind;
    switch (error) {
    case QNetworkReply::NoError:
        return Kind::None;
    case QNetworkReply::HostNotFoundError:
        return Kind::HostNotFound;
    case QNetworkReply::ConnectionRefusedError:
        return Kind::ConnectionRefused;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::Tls;
    default:
        return Kind::Other;
    }
}

} // namespace tovira
