#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>

class QTcpServer;

namespace tovira::faults {

/// What the proxy does to one request and its answer.
enum class Fault {
    None,
    Refuse, ///< the connection closes once the request arrived; the backend never sees it
    LoseAnswer, ///< the backend carries the request out; its answer never arrives
    Truncate, ///< the head and part of the body arrive, then the connection closes
    HeadOnly, ///< the head arrives (announcing its whole length), then the connection closes
    Hold, ///< the answer waits `holdMs`, then arrives (unless the client gave up)
    Unavailable, ///< answered 503 at once; the backend never sees the request
    ErrorAfterStore, ///< the backend carries the request out; the client is answered 500
};
inline constexpr int faultKinds = 8;
/// A plan without a kind chooses among the kinds before Unavailable.
inline constexpr int randomFaultKinds = 6;

/// Which exchanges get faults, and how often.
struct FaultPlan
{
    double rate = 0; ///< share of eligible exchanges that get a fault
    bool pullsOnly = false; ///< only GET requests of the REST tables
    bool pushesOnly = false; ///< only the other requests of the REST tables
    std::optional<Fault> kind {}; ///< every fault is this one; unset: one chosen at random
    int holdMs = 2500;
    std::uint32_t seed = 1;
};

/// A loopback HTTP/1.1 proxy between a device and the stand-in, on a thread of its own, that
/// hurts some of the exchanges of the REST tables (never authentication). Each client
/// connection gets its own upstream connection; requests and answers are framed by their
/// Content-Length, so faults fall on whole exchanges.
class FaultProxy
{
public:
    explicit FaultProxy(quint16 upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy &) = delete;
    FaultProxy &operator=(const FaultProxy &) = delete;

    /// The port it listens on, on 127.0.0.1 and ::1.
    [[nodiscard]] quint16 port() const { return _port; }
    void setPlan(const FaultPlan &plan);
    /// Chooses the fault of one exchange (called on the proxy's thread).
    Fault choose(const QByteArray &method, const QByteArray &path);
    /// Ends every open connection, as a restarted backend or a lost network would.
    void dropConnections();

    [[nodiscard]] qint64 injected(Fault kind) const { return _injected[int(kind)].load(); }
    [[nodiscard]] qint64 injectedTotal() const;
    [[nodiscard]] qint64 exchanges() const { return _exchanges.load(); }
    /// Token refreshes seen (POST /auth/v1/token?grant_type=refresh_token).
    [[nodiscard]] qint64 refreshes() const { return _refreshes.load(); }
    [[nodiscard]] int holdMs() const;
    /// Answers the backend gave that were held back from the client: the backend had carried
    /// those requests out.
    [[nodiscard]] qint64 heldAnswers() const { return _held.load(); }
    /// Counts an answer held (called on the proxy's thread).
    void holdingAnswer() { ++_held; }
    /// Requests answered 500 after the backend had carried them out and answered 2xx.
    [[nodiscard]] qint64 storedThenFailed() const { return _storedThenFailed.load(); }
    /// Counts one (called on the proxy's thread).
    void failingStored() { ++_storedThenFailed; }

private:
    QThread _thread;
    QObject *_root = nullptr;
    quint16 _port = 0;
    quint16 _upstream;
    mutable QMutex _mutex;
    FaultPlan _plan;
    std::mt19937 _random;
    std::atomic<qint64> _injected[faultKinds] {};
    std::atomic<qint64> _exchanges { 0 };
    std::atomic<qint64> _refreshes { 0 };
    std::atomic<qint64> _held { 0 };
    std::atomic<qint64> _storedThenFailed { 0 };
};

} // namespace tovira::faults
