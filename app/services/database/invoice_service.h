#pragma once

#include "models/invoice.h"
#include "models/invoice_item.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes invoices and their lines, changes an invoice's status and pulls the changed ones.
class InvoiceService
{
public:
    explicit InvoiceService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Invoice> pushInvoice(const Invoice &invoice, const QString &createdBy) const;
    [[nodiscard]] QCoro::Task<Invoice> updateInvoiceStatus(const QString &id, const QString &status) const;
    [[nodiscard]] QCoro::Task<InvoiceItem> pushInvoiceItem(const InvoiceItem &item) const;
    [[nodiscard]] QCoro::Task<QList<Invoice>> pullInvoicesSince(const DateTime &since) const;
    [[nodiscard]] QCoro::Task<QList<InvoiceItem>> pullInvoiceItemsSince(const DateTime &since) const;

private:
    RemoteTable _invoices;
    RemoteTable _items;
};

} // namespace tovira
