#pragma once

#include "http_exchange.h"
#include "service_context.h"

#include <QList>
#include <optional>

namespace tovira::standin {

/// Test-only switches, reachable under /_standin only when the server was started with
/// --test-control and only with the control token printed at start.
class TestControl
{
public:
    struct Fault
    {
        enum class Kind { Status, Drop, Hang };
        Kind kind = Kind::Status;
        QString table; ///< REST table or "rpc/<name>"; empty: match by path prefix
        QString pathPrefix; ///< e.g. "/storage/v1/object/lab-reports"
        QString user; ///< only requests whose token names this user; empty: every request
        QByteArray method; ///< empty: every method
        QString query; ///< "key=value": only requests carrying that query parameter; empty: any
        int status = 500;
        QByteArray body;
        int remaining = -1; ///< answers left before the fault clears itself; -1: unlimited
        bool executed = false; ///< drop only: the request runs before its answer is cut off
    };

    TestControl(ServiceContext context, bool enabled, QByteArray token);

    [[nodiscard]] bool enabled() const { return _enabled; }
    /// The fault that applies to this request, if any; counts it down.
    std::optional<Fault> takeFault(const HttpRequestView &request);
    /// Without the interface enabled or without the right token: the refusal (from the head).
    [[nodiscard]] std::optional<HttpReply> refusal(const HttpRequestView &request) const;
    HttpReply handle(const HttpRequestView &request, const QString &subPath);

private:
    HttpReply updateSettings(const QJsonObject &body);
    HttpReply addFault(const QJsonObject &body);
    HttpReply putAppVersion(const QJsonObject &body);

    ServiceContext _context;
    bool _enabled;
    QByteArray _token;
    QList<Fault> _faults;
};

} // namespace tovira::standin
