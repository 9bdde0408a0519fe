#pragma once

#include "features/sync/providers/sync_state_notifier.h"
#include "models/sync_error.h"
#include "platform/providers/container_bound.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// What the sync indicator shows, as read from the sync providers.
struct SyncStatusInputs
{
    SyncPhase phase = SyncPhase::idle;
    /// None while the connectivity state is not known yet.
    std::optional<bool> online;
    qint64 pendingCount = 0;
    QList<SyncError> failedItems;
    /// Whether the backend answered the last run; none before a run has ended.
    std::optional<bool> backendAnswered {};
    /// What ended the last run, when it failed (the phase is then error).
    QString runFailure {};
    /// The device clock is too far off the backend's for its offset to be applied.
    bool clockUntrusted = false;

    /// Unknown connectivity counts as online.
    [[nodiscard]] bool isOnline() const { return online.value_or(true); }
    /// The network is up but the backend gave the last run no answer.
    [[nodiscard]] bool backendUnreachable() const { return isOnline() && backendAnswered == false; }
};

/// The indicator's icon, its colour and its badge.
struct SyncStatusLook
{
    QString icon;
    QColor color;
    bool badgeVisible = false;
    QString badgeText;
    /// The badge turns red when the last run left failed items.
    bool badgeAlert = false;
};

/// The texts of the "Sync Status" dialog, fixed when it opens.
struct SyncStatusTexts
{
    QString connection;
    QString pending;
    /// Why the last run failed; empty when it did not.
    QString runFailure;
    /// Said when the device clock is too far off the backend's; empty otherwise.
    QString clockWarning;
    /// Empty when the last run left no failed items.
    QString failedHeading;
    QStringList failedLines;
    bool canSyncNow = false;
};

[[nodiscard]] SyncStatusLook syncStatusLook(const SyncStatusInputs &inputs);
[[nodiscard]] SyncStatusTexts syncStatusTexts(const SyncStatusInputs &inputs);

/// The sync indicator's view of the controller's phase, the online state, the pending-change
/// count and the last run's failed items. Given the application's provider container it
/// follows them; without one it shows the state of a fresh start.
class SyncStatusViewModel : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)

public:
    explicit SyncStatusViewModel(QObject *parent = nullptr);
    ~SyncStatusViewModel() override;

    [[nodiscard]] const SyncStatusInputs &inputs() const { return _inputs; }
    /// Replaces what is shown; the container's providers do this when one is set.
    void setInputs(SyncStatusInputs inputs);

    [[nodiscard]] QString icon() const { return _look.icon; }
    [[nodiscard]] QColor iconColor() const { return _look.color; }
    [[nodiscard]] bool badgeVisible() const { return _look.badgeVisible; }
    [[nodiscard]] QString badgeText() const { return _look.badgeText; }
    [[nodiscard]] QColor badgeColor() const;
    /// Online for the user: a network, and a backend that did not fail to answer.
    [[nodiscard]] bool online() const { return _inputs.isOnline() && !_inputs.backendUnreachable(); }

    /// The dialog's texts as of now: connection, pending, failedHeading, failedLines, canSyncNow.
    Q_INVOKABLE [[nodiscard]] QVariantMap dialogTexts() const;
    /// Asks the controller for a run without waiting for it.
    Q_INVOKABLE void syncNow();

Q_SIGNALS:
    void changed();

private:
    void bindContainer(ProviderContainer *container) override;
    void _update(const std::function<void(SyncStatusInputs &)> &change);

    SyncStatusInputs _inputs;
    SyncStatusLook _look;
};

} // namespace tovira
