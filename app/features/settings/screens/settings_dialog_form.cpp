/*
 * Runs a settings dialog's save: the subclass checks its fields, its submit starts the call, and
 * the base's endSave takes the answer.
 */
#include "features/settings/screens/settings_dialog_form.h"

#include "features/auth/providers/auth_notifier.h"

#include <QPointer>

namespace tovira {

void SettingsDialogForm::save()
{
    if (_saving)
        return;
    if (checkFields())
        submit();
}

void SettingsDialogForm::beginSave()
{
    _saving = true;
    _errorText.clear();
    Q_EMIT stateChanged();
}

bool SettingsDialogForm::checkTypedTwice(const QString &first, const QString &second,
    const std::function<QString(const QString &)> &check, const QString &mismatch, QString &firstError,
    QString &secondError)
{
    firstError = check(first);
    secondError = check(second);
    const bool valid = firstError.isEmpty() && secondError.isEmpty();
    // The mismatch is set only when both texts pass on their own; with one failing, just that
    // field's error shows.
    if (valid && first != second)
        _errorText = mismatch;
    Q_EMIT stateChanged();
    return valid && first == second;
}

QCoro::Task<void> SettingsDialogForm::saveThroughAuth(std::weak_ptr<AuthNotifier> holder,
    std::function<QCoro::Task<bool>(AuthNotifier &)> call, QString savedMessage)
{
    QPointer<SettingsDialogForm> self(this);
    // Kept for the whole coroutine, since the holder's error is read after the wait. The dialog
    // may be destroyed by then, hence the QPointer.
    const std::shared_ptr<AuthNotifier> auth = holder.lock();
    if (!auth)
        co_return;
    beginSave();
    auto saving = call(*auth);
    const bool saved = co_await std::move(saving);
    if (self)
        endSave(saved, savedMessage, auth->error());
}

} // namespace tovira
