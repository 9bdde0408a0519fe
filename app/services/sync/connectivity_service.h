#pragma once

#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <stdexcept>

namespace tovira {

/// A kind of network connection as the platform reports it.
enum class ConnectivityKind { wifi, ethernet, mobile, vpn, bluetooth, satellite, other, none };

/// A failure of the connectivity monitor.
class ConnectivityError : public std::runtime_error
{
public:
    explicit ConnectivityError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

/// The platform's connectivity monitor: the current connection kinds on request, and a notice
/// each time the list changes.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Throws ConnectivityError when the platform cannot tell.
    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<tovira::ConnectivityKind> &kinds);
    void connectivityFailed(const QString &message);
};

/// The monitor over QNetworkInformation. When no backend plug-in loads it falls back to
/// polling the network interfaces: any interface that is up and running, not loopback and
/// with an address counts as a connection of kind other.
class SystemConnectivityMonitor final : public ConnectivityMonitor
{
    Q_OBJECT
public:
    explicit SystemConnectivityMonitor(QObject *parent = nullptr);

    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

    /// Whether a QNetworkInformation backend serves this monitor.
    [[nodiscard]] bool usesPlatformBackend() const { return _platformBackend; }
    static constexpr int fallbackPollMs = 5000;

private:
    [[nodiscard]] QList<ConnectivityKind> currentKinds() const;
    void reportIfChanged();

    bool _platformBackend = false;
    QList<ConnectivityKind> _last;
    QTimer _poll;
};

/// A monitor that tests drive: it reports the kinds it is given, and a change only when the
/// list differs from the last one, as the platform does.
class FakeConnectivityMonitor final : public ConnectivityMonitor
{
    Q_OBJECT
public:
    explicit FakeConnectivityMonitor(
        QList<ConnectivityKind> kinds = { ConnectivityKind::wifi }, QObject *parent = nullptr);

    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;

    void setKinds(const QList<ConnectivityKind> &kinds);
    /// The next checkConnectivity throws with this message.
    void failNextCheck(const QString &message) { _failure = message; }
    /// Reports a failure on the change notices.
    void failStream(const QString &message) { Q_EMIT connectivityFailed(message); }

private:
    QList<ConnectivityKind> _kinds;
    std::optional<QString> _failure;
};

/// Whether the machine is online: the platform reports at least one connection of any kind.
/// Beside it, whether the backend answered the last synchronisation run, as the sync
/// controller reports it: a network that is up does not mean the server can be reached.
class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    /// Takes the monitor; the platform's one when none is given.
    explicit ConnectivityService(
        std::unique_ptr<ConnectivityMonitor> monitor = {}, QObject *parent = nullptr);
    ~ConnectivityService() override;

    /// Asks the monitor once; its failure is passed on.
    QCoro::Task<bool> isOnlineNow();

    /// A new stream of online states, one for each change of the monitor's list (so the same
    /// value may come twice in a row). A monitor failure ends it with ConnectivityError.
    QCoro::AsyncGenerator<bool> onStatusChange();

    /// True when any kind other than none is in the list.
    [[nodiscard]] static bool _hasConnection(const QList<ConnectivityKind> &kinds);

    [[nodiscard]] ConnectivityMonitor &monitor() { return *_monitor; }

    /// Whether the backend answered the last run: none until a run has ended.
    [[nodiscard]] std::optional<bool> backendAnswered() const { return _backendAnswered; }
    /// The outcome of a run: false when no answer came from the backend.
    void setBackendAnswered(bool answered);

Q_SIGNALS:
    /// The same changes as onStatusChange, as a signal.
    void statusChanged(bool online);
    void statusFailed(const QString &message);
    /// Internal: one notice per change or failure (error empty for a change).
    void statusEvent(bool online, const QString &error);
    /// Only on a change of the backend's answer.
    void backendAnsweredChanged(bool answered);

private:
    std::unique_ptr<ConnectivityMonitor> _monitor;
    std::optional<bool> _backendAnswered;
};

} // namespace tovira

Q_DECLARE_METATYPE(QList<tovira::ConnectivityKind>)
