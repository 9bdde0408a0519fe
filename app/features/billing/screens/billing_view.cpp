#include "features/billing/screens/billing_view.h"

#include "core/errors/app_exception.h"
#include "core/navigation/back_navigation.h"
#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "core/utils/clock.h"
#include "core/utils/format_pkr.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "main/app_services.h"
#include "platform/providers/app_database_provider.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/print_service_provider.h"

#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Q_LOGGING_CATEGORY(lcBillingScreen, "tovira.billing.screen")

BillingView::BillingView(QObject *parent)
    : QObject(parent)
    , _container(AppServices::instance()->container())
{
    connect(&_invoices, &RecordListModel::rowsDelivered, this, &BillingView::totalsChanged);
    connect(&_invoices, &RecordListModel::statusChanged, this, &BillingView::statusChanged);
    _dialog.setContainer(_container);
    if (_container)
        bindListModel(*_container, invoicesProvider, &_invoices);
}

double BillingView::total(const QString &status) const
{
    double sum = 0;
    for (const Invoice &invoice : _invoices.records()) {
        if (invoice.fields().status == status)
            sum += invoice.fields().totalAmount;
    }
    return sum;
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

bool BillingView::loading() const
{
    // A reload keeps the rows it has; only the first load shows the spinners.
    return _invoices.loading() && _invoices.rowCount() == 0 && _invoices.errorMessage().isEmpty();
}

QString BillingView::statsFailureText() const
{
    return _invoices.errorMessage().isEmpty() ? QString()
                                              : u"Failed to load stats: "_s + _invoices.errorMessage();
}

QString BillingView::listFailureText() const
{
    return _invoices.errorMessage().isEmpty() ? QString()
                                              : u"Failed to load invoices: "_s + _invoices.errorMessage();
}

void BillingView::refresh()
{
    if (_container)
        _container->invalidate(invoicesProvider);
}

void BillingView::back()
{
    if (AppRouter *router = AppServices::instance()->router())
        BackNavigation::backOr(*router, u"/dashboard"_s);
}

void BillingView::openCreate()
{
    _dialog.start();
    Q_EMIT dialogRequested();
}

void BillingView::changeStatus(int row, const QString &status)
{
    if (row < 0 || row >= _invoices.rowCount())
        return;
    _changeStatus(_invoices.records().at(row).fields().id, status);
}

QCoro::Task<void> BillingView::_changeStatus(QString id, QString status)
{
    if (!_container)
        co_return;
    QPointer<BillingView> self(this);
    const std::shared_ptr<InvoiceNotifier> notifier = _container->read(invoiceActionProvider);
    const bool changed = co_await notifier->setStatus(id, status);
    if (!self)
        co_return;
    AppServices::instance()->snackBar()->show(
        changed ? u"Invoice marked as "_s + status + u"."_s : u"Failed to update invoice."_s);
}

void BillingView::printInvoice(int row)
{
    if (row < 0 || row >= _invoices.rowCount())
        return;
    _printInvoice(_invoices.records().at(row));
}

QCoro::Task<void> BillingView::_printInvoice(Invoice invoice)
{
    QPointer<BillingView> self(this);
    const QList<DialogChoice> papers { DialogChoice {
                                           u"A4 Invoice (office printer)"_s, u"a4"_s, u"description"_s },
        DialogChoice { u"Thermal Receipt (80mm)"_s, u"thermal"_s, u"receipt_long"_s } };
    auto choosing = AppServices::instance()->dialogs()->choose(u"Print Invoice"_s, papers);
    const std::optional<QString> form = co_await std::move(choosing);
    if (!form || !self || !_container)
        co_return;
    // Failures past the paper choice are logged, not shown on the page.
    try {
        const std::shared_ptr<InvoiceRepository> repository = _container->read(invoiceRepositoryProvider);
        const std::shared_ptr<PrintService> printer = _container->read(printServiceProvider);
        Invoice::Fields withLines = invoice.fields();
        withLines.items = co_await repository->getInvoiceItems(invoice.fields().id);
        if (!self || !_container)
            co_return;
        const QString clinicName = co_await printedClinicName(*_container);
        const Invoice copy(std::move(withLines));
        const QByteArray pdf = *form == u"a4"_s
            ? InvoicePdfService::buildA4(copy, clinicName, Clock::now())
            : InvoicePdfService::buildThermalReceipt(copy, clinicName, Clock::now());
        co_await printer->print(InvoicePdfService::documentName(copy), pdf);
    } catch (...) {
        qCWarning(lcBillingScreen) << "Printing an invoice failed:" << failureText(std::current_exception());
    }
}

} // namespace tovira
