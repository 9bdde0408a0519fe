/*
 * Runs a dialog's save as a coroutine: open() resets the form, and awaitSave() marks it as saving,
 * then either closes it with a snack-bar message or keeps it open with the notifier's error text.
 */
#include "core/theme/record_dialog_form.h"

#include "core/theme/snack_bar_queue.h"
#include "main/app_services.h"
#include "platform/providers/action_notifier.h"

#include <QPointer>

namespace tovira {

void RecordDialogForm::open()
{
    _errorText.clear();
    _saving = false;
    _shown = true;
    Q_EMIT stateChanged();
    Q_EMIT shownChanged();
}

QCoro::Task<void> RecordDialogForm::awaitSave(
    std::function<QCoro::Task<bool>()> save, std::shared_ptr<ActionNotifier> holder, QString savedMessage)
{
    QPointer<RecordDialogForm> self(this);
    _saving = true;
    Q_EMIT stateChanged();
    QCoro::Task<bool> saving = save();
    const bool saved = co_await std::move(saving);
    // The form may be destroyed or no longer shown when the save ends; its members must not be
    // touched then.
    if (!self || !_shown)
        co_return;
    _saving = false;
    if (saved) {
        _shown = false;
        Q_EMIT stateChanged();
        Q_EMIT closeRequested();
        AppServices::instance()->snackBar()->show(savedMessage);
        co_return;
    }
    _errorText = holder->errorText();
    Q_EMIT stateChanged();
}

} // namespace tovira
