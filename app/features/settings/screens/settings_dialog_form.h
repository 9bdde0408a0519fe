#pragma once

#include "features/shared/screens/record_dialog_form.h"

#include <QString>

#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tovira {

class AuthNotifier;

/// What the settings page's three dialogs share besides the record dialogs' state: the save
/// (checked fields first, ignored while one runs), its start (its end is the record dialogs'
/// `endSave`), the check of a text typed twice, and a save through the session holder.
class SettingsDialogForm : public RecordDialogForm
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using RecordDialogForm::RecordDialogForm;

    /// Checks the fields; when they pass, saves them. Ignored while saving.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void fieldsChanged();

protected:
    /// Sets the field errors; false keeps the dialog open without saving.
    [[nodiscard]] virtual bool checkFields() = 0;
    /// Saves the checked fields.
    virtual QCoro::Task<void> submit() = 0;

    /// Saving on, the failure text cleared.
    void beginSave();
    /// The check of a text typed twice: each field's own error from `check`, and when both
    /// pass but differ, `mismatch` as the failure. True when the two may be saved.
    bool checkTypedTwice(const QString &first, const QString &second,
        const std::function<QString(const QString &)> &check, const QString &mismatch, QString &firstError,
        QString &secondError);
    /// `call` on the session holder (none once it is gone), then closed with `savedMessage` or
    /// the holder's failure shown.
    QCoro::Task<void> saveThroughAuth(std::weak_ptr<AuthNotifier> holder,
        std::function<QCoro::Task<bool>(AuthNotifier &)> call, QString savedMessage);
};

} // namespace tovira
