/*
 * Serves invoices and their lines from two tables, each with its own RemoteTable, so an invoice
 * and its lines travel in separate requests.
 */
#include "services/database/invoice_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

InvoiceService::InvoiceService(SupabaseClient &client)
    : _invoices(client, u"invoices"_s)
    , _items(client, u"invoice_items"_s)
{
}

// Sends the invoice row alone; its lines need a pushInvoiceItem call each, and a line that fails
// leaves the invoice stored.
QCoro::Task<Invoice> InvoiceService::pushInvoice(const Invoice &invoice, const QString &createdBy) const
{
    return _invoices.push<Invoice>(invoice.toInsertJson(createdBy).toJson());
}

QCoro::Task<Invoice> InvoiceService::updateInvoiceStatus(const QString &id, const QString &status) const
{
    return _invoices.change<Invoice>(id, JsonObjectBuilder().add(u"status"_s, status).toJson());
}

QCoro::Task<InvoiceItem> InvoiceService::pushInvoiceItem(const InvoiceItem &item) const
{
    return _items.push<InvoiceItem>(item.toInsertJson().toJson());
}

QCoro::Task<QList<Invoice>> InvoiceService::pullInvoicesSince(const DateTime &since) const
{
    return _invoices.pullSince<Invoice>(u"updated_at"_s, since);
}

// Lines are selected by created_at where invoices use updated_at, so the time given here is
// compared with a line's creation, not its last change.
QCoro::Task<QList<InvoiceItem>> InvoiceService::pullInvoiceItemsSince(const DateTime &since) const
{
    return _items.pullSince<InvoiceItem>(u"created_at"_s, since);
}

} // namespace tovira
