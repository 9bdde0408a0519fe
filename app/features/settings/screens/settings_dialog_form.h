#pragma once

#include "core/theme/record_dialog_form.h"

#include <QString>

#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tovira {

/// What the settings page's three dialogs share besides the record dialogs' state: the start
/// of a save and its end, which closes the dialog with a snack bar or shows the failure.
class SettingsDialogForm : public RecordDialogForm
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using RecordDialogForm::RecordDialogForm;

protected:
    /// Saving on, the failure text cleared.
    void beginSave();
    /// The answer, taken only while the dialog is shown: closed with `savedMessage`, or the
    /// failure shown in red.
    void endSave(bool saved, const QString &savedMessage, const QString &failure);
    /// The check of a text typed twice: each field's own error from `check`, and when both
    /// pass but differ, `mismatch` as the failure. True when the two may be saved.
    bool checkTypedTwice(const QString &first, const QString &second,
        const std::function<QString(const QString &)> &check, const QString &mismatch, QString &firstError,
        QString &secondError);
};

} // namespace tovira
