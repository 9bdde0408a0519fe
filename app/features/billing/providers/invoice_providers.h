#pragma once

#include "features/billing/providers/invoice_notifier.h"
#include "platform/providers/list_page.h"
#include "platform/providers/provider_container.h"
#include "repositories/invoice_repository.h"

#include <QList>

#include <memory>
#include <utility>

namespace tovira {

extern const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider;
extern const Provider<std::shared_ptr<InvoiceNotifier>> invoiceActionProvider;
/// Every invoice of the current clinic, newest issue first; [] when signed out.
extern const Provider<AsyncValue<QList<Invoice>>> invoicesProvider;
/// The same list read a page at a time, as the billing screen scrolls; none when signed out.
extern const Provider<AsyncValue<ListPage<Invoice>>> invoicePagesProvider;
/// The totals of invoices exactly "paid" and issued on today's local day.
extern const Provider<AsyncValue<double>> todayRevenueProvider;
/// One patient's invoices of the current clinic, in the list's order; [] when signed out.
extern const ProviderFamily<AsyncValue<QList<Invoice>>, QString> patientInvoicesProvider;
/// The sum of the invoice totals of each status of the current clinic; [] when signed out.
extern const Provider<AsyncValue<QList<std::pair<QString, double>>>> invoiceTotalsProvider;

} // namespace tovira
