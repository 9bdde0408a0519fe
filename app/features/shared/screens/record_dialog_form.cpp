/*
 * Keeps the state of a record dialog from opening to the end of a save. open resets it, awaitSave
 * runs the save and hands the answer to endSave, which closes the dialog or shows the failure.
 */
#include "features/shared/screens/record_dialog_form.h"

#include "core/theme/snack_bar_queue.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"

#include <QPointer>

namespace tovira {

void RecordDialogForm::setContainer(ProviderContainer *container)
{
    _container = container;
}

ProviderContainer *RecordDialogForm::container() const
{
    return _container;
}

const Clock &RecordDialogForm::clock() const
{
    return clockIn(_container.data());
}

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
    // The dialog may be destroyed during the save, so its members are untouched until this check
    // passes.
    if (!self)
        co_return;
    endSave(saved, savedMessage, saved ? QString() : holder->errorText());
}

void RecordDialogForm::endSave(bool saved, const QString &savedMessage, const QString &failure)
{
    // An answer for a dialog already closed is dropped, message included; the saving flag then
    // stays set until open clears it.
    if (!_shown)
        return;
    _saving = false;
    if (saved) {
        _shown = false;
        Q_EMIT stateChanged();
        Q_EMIT closeRequested();
        serviceIn(_container.data(), snackBarProvider).show(savedMessage);
        return;
    }
    _errorText = failure;
    Q_EMIT stateChanged();
}

} // namespace tovira
