/*
 * Ties a page's list, form and dialog to the container it is given. The subclass's bind calls
 * store closures, and bindContainer, refresh and the open actions run them, doing nothing where
 * none was stored. For a switch, askSwitch puts the question first and tellSwitch reports the
 * result afterwards.
 */
#include "features/shared/screens/record_page_view.h"

#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "platform/providers/page_navigator_provider.h"
#include "platform/providers/shell_service_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

RecordPageView::RecordPageView(QString failurePrefix, QObject *parent)
    : ContainerBound(parent)
    , _failurePrefix(std::move(failurePrefix))
{
}

bool RecordPageView::loading() const
{
    // Rows or an error message end the spinner, so a reload over 20 rows shows none.
    return _list && _list->loading() && _list->rowCount() == 0 && _list->errorMessage().isEmpty();
}

QString RecordPageView::loadFailure(const QString &prefix) const
{
    return !_list || _list->errorMessage().isEmpty() ? QString() : prefix + _list->errorMessage();
}

void RecordPageView::refresh()
{
    if (_invalidate)
        _invalidate();
}

void RecordPageView::bindContainer(ProviderContainer *container)
{
    // The form gets the container before the list is bound; null is passed on to both, which lets
    // the list drop its subscription.
    if (_bindForm)
        _bindForm(container);
    if (_bindList)
        _bindList(container);
}

void RecordPageView::back()
{
    if (!container())
        return;
    service(pageNavigatorProvider).backOr(u"/dashboard"_s);
}

void EditableRecordPageView::openAdd()
{
    if (!_startEmpty)
        return;
    _startEmpty();
    requestDialog();
}

void EditableRecordPageView::openEdit(int row)
{
    // The form is filled before the dialog is requested; a false result skips the request.
    if (_startOnRow && _startOnRow(row))
        requestDialog();
}

QCoro::Task<bool> SwitchableRecordPageView::askSwitch(QString name, bool wasActive, SwitchQuestion question)
{
    const QString title = (wasActive ? u"Disable "_s : u"Enable "_s) + question.noun + u"?"_s;
    const QString message = name + (wasActive ? question.disableEffect : question.enableEffect);
    const QString confirmLabel = wasActive ? u"Disable"_s : u"Enable"_s;
    auto asking = service(dialogHostProvider).confirm(title, message, confirmLabel);
    co_return co_await std::move(asking);
}

void SwitchableRecordPageView::tellSwitch(
    const QString &name, bool wasActive, bool switched, const QString &failure, const QString &noun)
{
    // Success wins over any failure text. A failed switch without a text falls back to the noun,
    // as in "Failed to update doctor."
    service(snackBarProvider)
        .show(switched              ? name + (wasActive ? u" disabled."_s : u" enabled."_s)
                : failure.isEmpty() ? u"Failed to update "_s + noun + u"."_s
                                    : failure);
}

} // namespace tovira
