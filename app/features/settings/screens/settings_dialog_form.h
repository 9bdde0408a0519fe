#pragma once

#include "features/shared/screens/record_dialog_form.h"

#include <QString>

#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tovira {

/// What the settings page's three dialogs share besides the record dialogs' state: the start
/// of a save (its end is the record dialogs' `endSave`) and the check of a text typed twice.
class SettingsDialogForm : public RecordDialogForm
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using RecordDialogForm::RecordDialogForm;

protected:
    /// Saving on, the failure text cleared.
    void beginSave();
    /// The check of a text typed twice: each field's own error from `check`, and when both
    /// pass but differ, `mismatch` as the failure. True when the two may be saved.
    bool checkTypedTwice(const QString &first, const QString &second,
        const std::function<QString(const QString &)> &check, const QString &mismatch, QString &firstError,
        QString &secondError);
};

} // namespace tovira
