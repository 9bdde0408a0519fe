#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tovira {

/// The one error whose text reaches the user: a fixed sentence, and the backend's error code
/// when a table failure matched no known phrase (so callers can still tell "23505" apart).
class AppException : public std::exception
{
public:
    explicit AppException(QString message, std::optional<QString> code = std::nullopt);

    [[nodiscard]] QString message() const { return _message; }
    [[nodiscard]] std::optional<QString> code() const { return _code; }
    /// The message alone, as users read it.
    [[nodiscard]] QString toString() const { return _message; }
    /// Whether the failure is one of reaching the backend: no answer came (refused, no host,
    /// timed out, connection closed).
    [[nodiscard]] bool isConnectionFailure() const;
    /// Whether the request may have reached the backend and only its answer is missing (it timed
    /// out, or the connection broke once it had gone): the change it carried may be stored or not.
    [[nodiscard]] bool answerMissing() const { return _answerMissing; }
    [[nodiscard]] const char *what() const noexcept override { return _what.c_str(); }

    /// Maps any failure to the user-facing sentence of its first matching phrase; failures to
    /// reach the backend map by kind, and a sentence of the mapping maps to itself. Never throws.
    [[nodiscard]] static AppException fromSupabase(const std::exception &error);
    /// For a thrown text.
    [[nodiscard]] static AppException fromSupabase(const QString &thrownText);
    /// For whatever a catch (...) holds; a value that is not a std::exception gives the fallback.
    [[nodiscard]] static AppException fromSupabase(std::exception_ptr error);

    /// The sentence of a failure to reach the backend.
    [[nodiscard]] static QString unableToConnectMessage();
    /// The sentence of a refusal because the account was switched off.
    [[nodiscard]] static QString deactivatedMessage();
    /// The sentence of a change whose answer never came.
    [[nodiscard]] static QString changeUnansweredMessage();

private:
    [[nodiscard]] static QString _extractMessage(const std::exception &error);
    [[nodiscard]] static AppException _fromText(const QString &text, std::optional<QString> fallbackCode);

    QString _message;
    std::optional<QString> _code;
    bool _answerMissing = false;
    std::string _what;
};

} // namespace tovira
