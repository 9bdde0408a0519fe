#pragma once

#include "core/errors/backend_failure.h"
#include "platform/supabase/http_transport.h"

#include <QNetworkReply>

namespace tovira {

/// The backend service that gave an error answer; each writes its error body in its own shape.
enum class BackendService { Auth, Rest, Storage };

/// A failure for an error answer (HTTP status 400 and above) of the given service. Reads the
/// three auth body shapes, PostgREST's {code, message, details, hint} and storage's string
/// statusCode; a body that is not JSON gives its text (or the status) as the message.
[[nodiscard]] BackendFailure failureFromResponse(BackendService service, const HttpResponse &response);

/// A failure for a request that got no HTTP answer.
[[nodiscard]] BackendFailure networkFailure(BackendFailure::NetworkKind kind, const QString &message);

/// A failure for an answer whose body is not what the request promised.
[[nodiscard]] BackendFailure malformedAnswer(BackendService service, const QString &message, int httpStatus);

[[nodiscard]] BackendFailure::NetworkKind networkKindOf(QNetworkReply::NetworkError error);

} // namespace tovira
