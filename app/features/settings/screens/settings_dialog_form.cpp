#include "features/settings/screens/settings_dialog_form.h"

#include "core/theme/snack_bar_queue.h"
#include "main/app_services.h"

namespace tovira {

void SettingsDialogForm::beginSave()
{
    _saving = true;
    _errorText.clear();
    Q_EMIT stateChanged();
}

void SettingsDialogForm::endSave(bool saved, const QString &savedMessage, const QString &failure)
{
    if (!_shown)
        return;
    _saving = false;
    if (saved) {
        _shown = false;
        Q_EMIT stateChanged();
        Q_EMIT closeRequested();
        AppServices::instance()->snackBar()->show(savedMessage);
        return;
    }
    _errorText = failure;
    Q_EMIT stateChanged();
}

bool SettingsDialogForm::checkTypedTwice(const QString &first, const QString &second,
    const std::function<QString(const QString &)> &check, const QString &mismatch, QString &firstError,
    QString &secondError)
{
    firstError = check(first);
    secondError = check(second);
    const bool valid = firstError.isEmpty() && secondError.isEmpty();
    if (valid && first != second)
        _errorText = mismatch;
    Q_EMIT stateChanged();
    return valid && first == second;
}

} // namespace tovira
