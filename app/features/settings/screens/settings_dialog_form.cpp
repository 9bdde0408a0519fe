#include "features/settings/screens/settings_dialog_form.h"

namespace tovira {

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
    if (valid && first != second)
        _errorText = mismatch;
    Q_EMIT stateChanged();
    return valid && first == second;
}

} // namespace tovira
