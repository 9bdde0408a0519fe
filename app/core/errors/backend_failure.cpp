/*
 * Constructs backend failures; the static functions fix the kind, and network() also makes sure
 * that a network failure never carries the network kind None.
 */
#include "core/errors/backend_failure.h"

namespace tovira {

// The parameter message is empty once moved from, so _what reads this->message. It is declared
// last in the class and therefore initialised after it.
BackendFailure::BackendFailure(Kind kind, QString message, std::optional<QString> code, int httpStatus)
    : kind(kind)
    , message(std::move(message))
    , code(std::move(code))
    , httpStatus(httpStatus)
    , _what(this->message.toStdString())
{
}

BackendFailure BackendFailure::auth(QString message, std::optional<QString> code, int httpStatus)
{
    return BackendFailure(Kind::Auth, std::move(message), std::move(code), httpStatus);
}

BackendFailure BackendFailure::rest(QString message, std::optional<QString> code, int httpStatus)
{
    return BackendFailure(Kind::Rest, std::move(message), std::move(code), httpStatus);
}

BackendFailure BackendFailure::storage(QString message, std::optional<QString> code, int httpStatus)
{
    return BackendFailure(Kind::Storage, std::move(message), std::move(code), httpStatus);
}

BackendFailure BackendFailure::network(NetworkKind networkKind, QString message)
{
    BackendFailure failure(Kind::Network, std::move(message));
    // None becomes Other, which AppException::fromSupabase treats as a request that may have
    // arrived.
    failure.networkKind = networkKind == NetworkKind::None ? NetworkKind::Other : networkKind;
    return failure;
}

} // namespace tovira
