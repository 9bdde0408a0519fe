#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tovira {

/// A failed call to the backend, as our backend client raises it: an authentication, REST
/// (table or remote procedure) or storage error answered by the server, or a network failure
/// that kept the request from being answered. AppException::fromSupabase maps it for users.
class BackendFailure : public std::exception
{
public:
    enum class Kind { Auth, Rest, Storage, Network };
    enum class NetworkKind { None, HostNotFound, ConnectionRefused, Timeout, Tls, Other };

    BackendFailure(
        Kind kind, QString message, std::optional<QString> code = std::nullopt, int httpStatus = 0);

    [[nodiscard]] static BackendFailure auth(
        QString message, std::optional<QString> code = std::nullopt, int httpStatus = 0);
    [[nodiscard]] static BackendFailure rest(
        QString message, std::optional<QString> code = std::nullopt, int httpStatus = 0);
    [[nodiscard]] static BackendFailure storage(
        QString message, std::optional<QString> code = std::nullopt, int httpStatus = 0);
    [[nodiscard]] static BackendFailure network(NetworkKind networkKind, QString message);

    /// The message alone; never carries a token or a request body.
    [[nodiscard]] const char *what() const noexcept override { return _what.c_str(); }

    Kind kind;
    /// None unless kind is Network.
    NetworkKind networkKind = NetworkKind::None;
    /// The server's text, or Qt's for a network failure.
    QString message;
    /// Auth "error_code"/"code", PostgREST "code", storage "statusCode".
    std::optional<QString> code;
    /// 0 when no answer came.
    int httpStatus = 0;
    std::optional<QString> details;
    std::optional<QString> hint;

private:
    std::string _what;
};

} // namespace tovira
