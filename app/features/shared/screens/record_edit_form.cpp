/*
 * Runs an add/edit dialog from opening to save: openFor sets the mode and a fresh id, save turns
 * calls away while _saving is set, and _save hands over to the subclass's submit only after
 * checkFields passes and a container is held.
 */
#include "features/shared/screens/record_edit_form.h"

#include "platform/providers/provider_container.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

RecordEditForm::RecordEditForm(QString kind, QObject *parent)
    : RecordDialogForm(parent)
    , _kind(std::move(kind))
{
}

QString RecordEditForm::title() const
{
    return (_editing ? u"Edit "_s : u"Add "_s) + _kind;
}

QString RecordEditForm::savedMessage() const
{
    return _kind + (_editing ? u" updated."_s : u" added."_s);
}

void RecordEditForm::openFor(bool editing)
{
    _editing = editing;
    _newId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Q_EMIT fieldsChanged();
    open();
}

void RecordEditForm::save()
{
    if (_saving)
        return;
    _save();
}

QCoro::Task<void> RecordEditForm::_save()
{
    const bool valid = checkFields();
    // Sent before the early return, so a failed check is announced too.
    Q_EMIT stateChanged();
    if (!valid || !container())
        co_return;
    auto submitting = submit(*container());
    co_await std::move(submitting);
}

} // namespace tovira
