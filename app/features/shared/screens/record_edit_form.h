#pragma once

#include "features/shared/screens/record_dialog_form.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovira {

class ProviderContainer;

/// The add/edit dialog of one record kind: whether it edits, its title ("Add Doctor" /
/// "Edit Doctor"), the check of its fields, and the create or update through the kind's state
/// holder with "<Kind> added." or "<Kind> updated." on success.
class RecordEditForm : public tovira::RecordDialogForm
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool editing READ editing NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title NOTIFY fieldsChanged)

public:
    [[nodiscard]] bool editing() const { return _editing; }
    [[nodiscard]] QString title() const;

    /// Checks the fields; when they pass, saves through the state holder. Ignored while saving.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void fieldsChanged();

protected:
    /// `kind` names the record in the title and the snack bar ("Doctor").
    RecordEditForm(QString kind, QObject *parent);

    /// A fresh opening after the fields were set: editing or adding (with a new id).
    void openFor(bool editing);
    /// The id a new record gets; a new one at each opening.
    [[nodiscard]] const QString &newId() const { return _newId; }

    /// Sets the field errors; false keeps the dialog open without saving.
    [[nodiscard]] virtual bool checkFields() = 0;
    /// Starts the create or the update of the record the fields describe.
    virtual QCoro::Task<void> submit(ProviderContainer &container) = 0;

    /// The create (or, when editing, the update) of `record` through `notifier`, ending the save.
    template<class Notifier, class Record>
    QCoro::Task<void> saveThrough(std::shared_ptr<Notifier> notifier,
        QCoro::Task<bool> (Notifier::*create)(Record), QCoro::Task<bool> (Notifier::*update)(Record),
        Record record)
    {
        const auto operation = _editing ? update : create;
        return awaitSave([notifier, operation, record] { return (notifier.get()->*operation)(record); },
            notifier, savedMessage());
    }

private:
    QCoro::Task<void> _save();
    [[nodiscard]] QString savedMessage() const;

    QString _kind;
    QString _newId;
    bool _editing = false;
};

} // namespace tovira
