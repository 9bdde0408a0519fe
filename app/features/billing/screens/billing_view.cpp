/*
 * Drives the billing page from two sources: the invoice pages, bound to the list model in the
 * constructor, and the totals by status, which a separate subscription copies into _totals and
 * _totalsStatus. The money texts are looked up in _totals on each read and refreshed through
 * totalsChanged. Status changes and printing start from a row number, copy what they need from
 * that row, and go on as coroutines that check after waiting whether the view still exists before
 * they use it again. The result of a status change goes to the snack bar.
 */
#include "features/billing/screens/billing_view.h"

#include "core/errors/app_exception.h"
#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "core/utils/clock.h"
#include "core/utils/format_pkr.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/print_service_provider.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Q_LOGGING_CATEGORY(lcBillingScreen, "tovira.billing.screen")

BillingView::BillingView(QObject *parent)
    : RecordPageView(u"Failed to load invoices: "_s, parent)
{
    bindList(invoicePagesProvider, &_invoices, &_dialog);
}

void BillingView::bindContainer(ProviderContainer *container)
{
    RecordPageView::bindContainer(container);
    if (!container) {
        // With no container an empty subscription takes the place of the old one; the last _totals
        // stay as they are.
        _totalsStatus.keep(ProviderSubscription());
        return;
    }
    _totalsStatus.keep(container->listen(
        invoiceTotalsProvider,
        [this](const AsyncValue<QList<std::pair<QString, double>>> &value) {
            // An update that carries no value leaves the last totals in place, so the money texts
            // do not drop to zero.
            if (value.hasValue())
                _totals = value.value();
            // Both _totals and _totalsStatus are up to date before either signal goes out, because
            // statsLoading() combines the two and may be read from a slot of either.
            const bool statusMoved = _totalsStatus.follow(value);
            Q_EMIT totalsChanged();
            if (statusMoved)
                Q_EMIT statusChanged();
        },
        true));
}

// Matches the status text exactly. A status without a pair, or totals not read yet, give 0.0: with
// only "paid" 1500 and "pending" 200 in the list, "refunded" gives 0.0.
double BillingView::total(const QString &status) const
{
    for (const auto &[totalStatus, sum] : _totals) {
        if (totalStatus == status)
            return sum;
    }
    return 0.0;
}

// Totals already held stay visible during a reload. A failure also ends the loading state, so it
// and statsFailureText() never apply at once. An empty list of totals counts as nothing held, so a
// reload then shows loading again.
bool BillingView::statsLoading() const
{
    return _totalsStatus.loading() && _totals.isEmpty() && _totalsStatus.errorMessage().isEmpty();
}

QString BillingView::paidText() const
{
    return formatPkr(total(u"paid"_s));
}

QString BillingView::pendingText() const
{
    return formatPkr(total(u"pending"_s));
}

QString BillingView::refundsText() const
{
    return formatPkr(total(u"refunded"_s));
}

QString BillingView::statsFailureText() const
{
    return _totalsStatus.errorMessage().isEmpty()
        ? QString()
        : u"Failed to load stats: "_s + _totalsStatus.errorMessage();
}

void BillingView::openCreate()
{
    // The form is emptied and gets its new invoice id before the dialog is requested, so it does
    // not appear with the last entry.
    _dialog.start();
    requestDialog();
}

void BillingView::changeStatus(int row, const QString &status)
{
    const Invoice *invoice = _invoices.recordAtRow(row);
    if (!invoice || !container())
        return;
    // Only a change the card offers: a menu still open while the row changed says no more.
    if (!InvoiceListModel::offers(*invoice, status)) {
        serviceIn(container(), snackBarProvider).show(u"Failed to update invoice."_s);
        return;
    }
    _changeStatus(invoice->fields().id, status);
}

// Takes its strings by value, since they must outlive the caller's references while the coroutine
// waits for the write.
QCoro::Task<void> BillingView::_changeStatus(QString id, QString status)
{
    if (!container())
        co_return;
    // The view may be destroyed during the write. The pointer is null then and only the message is
    // dropped; the notifier is kept alive by the shared pointer in the coroutine.
    QPointer<BillingView> self(this);
    const std::shared_ptr<InvoiceNotifier> notifier = container()->read(invoiceActionProvider);
    const bool changed = co_await notifier->setStatus(id, status);
    if (!self)
        co_return;
    serviceIn(container(), snackBarProvider)
        .show(changed ? u"Invoice marked as "_s + status + u"."_s : u"Failed to update invoice."_s);
}

void BillingView::printInvoice(int row)
{
    if (const Invoice *invoice = _invoices.recordAtRow(row))
        _printInvoice(*invoice);
}

// Works on its own copy of the invoice, so a list update while the paper dialog is open does not
// change which invoice is printed.
QCoro::Task<void> BillingView::_printInvoice(Invoice invoice)
{
    QPointer<BillingView> self(this);
    const QList<DialogChoice> papers { DialogChoice {
                                           u"A4 Invoice (office printer)"_s, u"a4"_s, u"description"_s },
        DialogChoice { u"Thermal Receipt (80mm)"_s, u"thermal"_s, u"receipt_long"_s } };
    auto choosing = serviceIn(container(), dialogHostProvider).choose(u"Print Invoice"_s, papers);
    const std::optional<QString> form = co_await std::move(choosing);
    if (!form || !self || !container())
        co_return;
    // Failures past the paper choice are logged, not shown on the page.
    try {
        const std::shared_ptr<InvoiceRepository> repository = container()->read(invoiceRepositoryProvider);
        const std::shared_ptr<PrintService> printer = container()->read(printServiceProvider);
        Invoice::Fields withLines = invoice.fields();
        // The item lines are read here by invoice id and put into the copy, so the document is
        // built from them and not from whatever lines the list's record holds.
        withLines.items = co_await repository->getInvoiceItems(invoice.fields().id);
        if (!self || !container())
            co_return;
        const QString clinicName = co_await printedClinicName(*container());
        const Invoice copy(std::move(withLines));
        // The ids must match those given in papers: "a4" builds the office form, and any other
        // choice builds the thermal receipt.
        const QByteArray pdf = *form == u"a4"_s
            ? InvoicePdfService::buildA4(copy, clinicName, clock().now())
            : InvoicePdfService::buildThermalReceipt(copy, clinicName, clock().now());
        co_await printer->print(InvoicePdfService::documentName(copy), pdf);
    } catch (...) {
        qCWarning(lcBillingScreen) << "Printing an invoice failed:"
                                   << tovira::failureText(std::current_exception());
    }
}

} // namespace tovira
