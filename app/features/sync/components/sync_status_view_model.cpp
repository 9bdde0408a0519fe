/*
 * Turns the sync state into an icon, a badge and dialog texts. Provider deliveries each change one
 * part of the inputs through _update, and setInputs then derives the look again and emits changed.
 * The look is stored, while the dialog texts are worked out from the same inputs on request. The
 * two derivations are plain functions of SyncStatusInputs, so they need neither a container nor a
 * view model.
 */
#include "features/sync/components/sync_status_view_model.h"

#include "core/errors/app_exception.h"
#include "core/utils/backend_clock.h"
#include "features/sync/providers/sync_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QColor violet(0xFF6C5CE7u);
const QColor red(0xFFF44336u);
const QColor grey(0xFF9E9E9Eu);
const QColor green(0xFF4CAF50u);
const QColor orange(0xFFFF9800u);

QString clockUntrustedMessage()
{
    return u"This computer's clock is more than a day off. Set the right date and time so that edits are "
           u"ordered correctly."_s;
}

QString counted(qint64 count, const QString &noun)
{
    // Only 1 takes the singular: 1 gives "1 change", while 0 and 2 give "0 changes" and "2
    // changes". The noun must form its plural with a plain s.
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : u"s"_s);
}

} // namespace

SyncStatusLook syncStatusLook(const SyncStatusInputs &inputs)
{
    SyncStatusLook look;
    // The first rule that applies decides.
    const auto [icon, color] = [&]() -> std::pair<QString, QColor> {
        if (inputs.phase == SyncPhase::syncing)
            return { u"sync"_s, violet };
        // Ranked above the connection check, so records that failed stay red even when the network
        // is down.
        if (!inputs.failedItems.isEmpty())
            return { u"error_outline"_s, red };
        // Ranked above the error phase: a failed run whose backend gave no answer shows the grey
        // cloud, not the red error icon.
        if (!inputs.isOnline() || inputs.backendUnreachable())
            return { u"cloud_off"_s, grey };
        // A run that failed never reads as synced, even with nothing pending.
        if (inputs.phase == SyncPhase::error)
            return { u"error_outline"_s, red };
        if (inputs.pendingCount == 0)
            return { u"cloud_done"_s, green };
        return { u"cloud_upload"_s, orange };
    }();
    look.icon = icon;
    look.color = color;
    // The badge follows the pending count alone. With failed items but nothing pending it stays
    // hidden, although badgeAlert is set.
    look.badgeVisible = inputs.pendingCount > 0;
    look.badgeText = look.badgeVisible ? QString::number(inputs.pendingCount) : QString();
    look.badgeAlert = !inputs.failedItems.isEmpty();
    return look;
}

SyncStatusTexts syncStatusTexts(const SyncStatusInputs &inputs)
{
    SyncStatusTexts texts;
    if (!inputs.isOnline())
        texts.connection = u"Offline — changes will sync once reconnected"_s;
    else if (inputs.backendUnreachable())
        texts.connection = AppException::unableToConnectMessage();
    else
        texts.connection = u"Online"_s;
    const bool failed = inputs.phase == SyncPhase::error;
    // An empty queue reads as "Everything is synced." only if the last phase is not error. After a
    // failed run it says just that nothing is waiting, and the reason follows in runFailure.
    if (inputs.pendingCount != 0)
        texts.pending = counted(inputs.pendingCount, u"change"_s) + u" waiting to sync."_s;
    else
        texts.pending = failed ? u"No changes waiting to sync."_s : u"Everything is synced."_s;
    // A failed run always gets a reason: when the notifier gave none, the message AppException
    // makes from an empty string stands in.
    if (failed)
        texts.runFailure = u"The last sync did not finish: "_s
            + (inputs.runFailure.isEmpty() ? AppException::fromSupabase(QString()).message()
                                           : inputs.runFailure);
    if (inputs.clockUntrusted)
        texts.clockWarning = clockUntrustedMessage();
    if (!inputs.failedItems.isEmpty()) {
        texts.failedHeading
            = counted(inputs.failedItems.size(), u"record"_s) + u" failed to sync last attempt:"_s;
        for (const SyncError &item : inputs.failedItems)
            texts.failedLines.append(item.bulletLine());
    }
    // With the network up a run may find the backend back, so it stays on offer.
    texts.canSyncNow = inputs.isOnline();
    return texts;
}

SyncStatusViewModel::SyncStatusViewModel(QObject *parent)
    : ContainerBound(parent)
    , _look(syncStatusLook(_inputs))
{
}

SyncStatusViewModel::~SyncStatusViewModel() = default;

void SyncStatusViewModel::bindContainer(ProviderContainer *container)
{
    if (!container) {
        // Default inputs clear whatever the former container delivered. They look synced: idle,
        // unknown connectivity counted as online and 0 pending give the green cloud_done.
        setInputs({});
        return;
    }
    // A failed online state or count keeps the last value known, so a broken stream does not
    // turn into "Everything is synced." or an offline look.
    const auto follow = [this, container](const auto &provider, auto field) {
        // The member pointer names the input a provider feeds, so one lambda serves both the
        // optional booleans and the plain count. A value still loading leaves the input as it was.
        followValue(*container, provider, [this, field](const auto &value) {
            if (value.hasValue())
                _update([&](SyncStatusInputs &in) { in.*field = *value.valueOrNone(); });
        });
    };
    follow(isOnlineProvider, &SyncStatusInputs::online);
    follow(backendAnsweredProvider, &SyncStatusInputs::backendAnswered);
    follow(pendingChangesCountProvider, &SyncStatusInputs::pendingCount);
    // Held weakly so that the callback does not keep the controller alive; once it is gone, the
    // failure text becomes empty.
    const std::weak_ptr<SyncStateNotifier> controller = container->read(syncControllerProvider);
    followState(*container, syncControllerProvider, [this, controller](SyncPhase phase) {
        _update([&](SyncStatusInputs &in) {
            in.phase = phase;
            const std::shared_ptr<SyncStateNotifier> notifier = controller.lock();
            // The failure text and the clock state are read at each phase delivery and stored with
            // the phase, so all three change in one update.
            in.runFailure = notifier ? notifier->lastFailure() : QString();
            in.clockUntrusted = !BackendClock::offsetTrusted();
        });
    });
    followState(*container, lastSyncErrorsProvider, [this](const QList<SyncError> &errors) {
        _update([&](SyncStatusInputs &in) { in.failedItems = errors; });
    });
}

void SyncStatusViewModel::_update(const std::function<void(SyncStatusInputs &)> &change)
{
    // The change works on a copy, so the current inputs stay whole until setInputs replaces them
    // and emits once.
    SyncStatusInputs next = _inputs;
    change(next);
    setInputs(std::move(next));
}

void SyncStatusViewModel::setInputs(SyncStatusInputs inputs)
{
    _inputs = std::move(inputs);
    // Must come before the signal: the icon and badge getters read _look, and a slot run by
    // changed would otherwise see the old one.
    _look = syncStatusLook(_inputs);
    Q_EMIT changed();
}

QColor SyncStatusViewModel::badgeColor() const
{
    return _look.badgeAlert ? red : violet;
}

QVariantMap SyncStatusViewModel::dialogTexts() const
{
    const SyncStatusTexts texts = syncStatusTexts(_inputs);
    return {
        { u"connection"_s, texts.connection },
        { u"pending"_s, texts.pending },
        { u"runFailure"_s, texts.runFailure },
        { u"clockWarning"_s, texts.clockWarning },
        { u"failedHeading"_s, texts.failedHeading },
        { u"failedLines"_s, texts.failedLines },
        { u"canSyncNow"_s, texts.canSyncNow },
    };
}

void SyncStatusViewModel::syncNow()
{
    if (!container())
        return;
    if (const std::shared_ptr<SyncStateNotifier> &controller = container()->read(syncControllerProvider))
        controller->syncNow();
}

} // namespace tovira
