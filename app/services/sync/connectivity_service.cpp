/*
 * Turns what Qt knows of the machine's network into a list of connection kinds, and that list into
 * a plain online or offline answer. The system monitor works the list out afresh on each platform
 * signal or poll tick and passes it on only when it differs from the last one. The service listens
 * to its monitor, real or fake, and sends each change or failure out as signals, which the status
 * stream reads in turn. A direct question skips the remembered list and asks the monitor again.
 * The backend's answer is kept beside all this and never alters the online state.
 */
#include "services/sync/connectivity_service.h"

#include <QCoroSignal>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace tovira {

namespace {

// A medium the platform cannot name still counts as a connection, so this never gives none; only
// the reachability check in currentKinds does.
ConnectivityKind kindOf(QNetworkInformation::TransportMedium medium)
{
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityKind::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityKind::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectivityKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return ConnectivityKind::other;
}

// The cheapest way comes first: a backend loaded earlier in the process is shared, then the
// platform's default is tried, then one that can at least report reachability.
bool loadPlatformBackend()
{
    if (QNetworkInformation::instance())
        return true;
    if (QNetworkInformation::loadDefaultBackend())
        return true;
    return QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

} // namespace

SystemConnectivityMonitor::SystemConnectivityMonitor(QObject *parent)
    : ConnectivityMonitor(parent)
    , _platformBackend(loadPlatformBackend())
{
    if (QNetworkInformation *information = QNetworkInformation::instance(); _platformBackend && information) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
            &SystemConnectivityMonitor::reportIfChanged);
        connect(information, &QNetworkInformation::transportMediumChanged, this,
            &SystemConnectivityMonitor::reportIfChanged);
    } else {
        // Also reached when loading reported success but no instance exists. The flag has to be
        // false then, because currentKinds uses the instance without a check whenever it is true.
        _platformBackend = false;
        connect(&_poll, &QTimer::timeout, this, &SystemConnectivityMonitor::reportIfChanged);
        _poll.start(fallbackPollMs);
    }
    // The starting list is only noted, not announced, so the first notice is a real difference
    // from the state at construction.
    _last = currentKinds();
}

QList<ConnectivityKind> SystemConnectivityMonitor::currentKinds() const
{
    if (_platformBackend) {
        const QNetworkInformation *information = QNetworkInformation::instance();
        switch (information->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return { ConnectivityKind::none };
        case QNetworkInformation::Reachability::Unknown:
            // The backend cannot tell: do not hold synchronisation back on a guess.
            return { ConnectivityKind::other };
        // Local, site and online reachability all count as connected, so a network without
        // internet access still gives a kind here.
        default:
            return { kindOf(information->transportMedium()) };
        }
    }
    // The first interface that fits settles the answer. Its medium is not looked at, so moving
    // from cable to wireless gives the same list and no notice while polling.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return { ConnectivityKind::other };
    }
    return { ConnectivityKind::none };
}

void SystemConnectivityMonitor::reportIfChanged()
{
    const QList<ConnectivityKind> kinds = currentKinds();
    if (kinds == _last)
        return;
    // Stored before the signal goes out, so a slot that leads back here finds equal lists and the
    // change is not announced twice.
    _last = kinds;
    Q_EMIT connectivityChanged(kinds);
}

QCoro::Task<QList<ConnectivityKind>> SystemConnectivityMonitor::checkConnectivity()
{
    co_return currentKinds();
}

FakeConnectivityMonitor::FakeConnectivityMonitor(QList<ConnectivityKind> kinds, QObject *parent)
    : ConnectivityMonitor(parent)
    , _kinds(std::move(kinds))
{
}

QCoro::Task<QList<ConnectivityKind>> FakeConnectivityMonitor::checkConnectivity()
{
    if (_failure) {
        // Copied out first, since the reset destroys the stored text. The failure is used up by
        // this one check and the next gives the kinds again.
        const QString message = *_failure;
        _failure.reset();
        throw ConnectivityError(message);
    }
    co_return QList<ConnectivityKind>(_kinds);
}

void FakeConnectivityMonitor::setKinds(const QList<ConnectivityKind> &kinds)
{
    if (kinds == _kinds)
        return;
    _kinds = kinds;
    Q_EMIT connectivityChanged(kinds);
}

ConnectivityService::ConnectivityService(std::unique_ptr<ConnectivityMonitor> monitor, QObject *parent)
    : QObject(parent)
    , _monitor(monitor ? std::move(monitor) : std::make_unique<SystemConnectivityMonitor>())
{
    // Both signals come from the same notice, so signal listeners and stream readers see the same
    // changes in the same order.
    connect(_monitor.get(), &ConnectivityMonitor::connectivityChanged, this,
        [this](const QList<ConnectivityKind> &kinds) {
            const bool online = _hasConnection(kinds);
            Q_EMIT statusChanged(online);
            Q_EMIT statusEvent(online, QString());
        });
    connect(_monitor.get(), &ConnectivityMonitor::connectivityFailed, this, [this](const QString &message) {
        Q_EMIT statusFailed(message);
        Q_EMIT statusEvent(false, message);
    });
}

ConnectivityService::~ConnectivityService() = default;

QCoro::Task<bool> ConnectivityService::isOnlineNow()
{
    const QList<ConnectivityKind> kinds = co_await _monitor->checkConnectivity();
    co_return _hasConnection(kinds);
}

QCoro::AsyncGenerator<bool> ConnectivityService::onStatusChange()
{
    auto events = qCoroSignalListener(this, &ConnectivityService::statusEvent);
    for (auto it = co_await events.begin(); it != events.end(); co_await ++it) {
        const auto &[online, error] = *it;
        // The error text alone tells a failure from a change; the false that comes with a failure
        // is never yielded as a state.
        if (!error.isEmpty())
            throw ConnectivityError(error);
        bool value = online;
        co_yield value;
    }
}

void ConnectivityService::setBackendAnswered(bool answered)
{
    // An empty optional equals neither true nor false, so the first outcome is always announced,
    // even a false one.
    if (_backendAnswered == answered)
        return;
    _backendAnswered = answered;
    Q_EMIT backendAnsweredChanged(answered);
}

// An empty list counts as offline, as does one holding just none; a list of none and wifi is
// online.
bool ConnectivityService::_hasConnection(const QList<ConnectivityKind> &kinds)
{
    for (const ConnectivityKind kind : kinds) {
        if (kind != ConnectivityKind::none)
            return true;
    }
    return false;
}

} // namespace tovira
