#pragma once

#include "models/invoice.h"
#include "models/invoice_item.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/sql/live_query.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace tovira {

class AppDatabase;
struct InvoiceWithPatient;

/// The clinic's invoices and their lines in the local database: raise an invoice with its
/// lines in one transaction, change its status, and the live list joined with patient names.
class InvoiceRepository
{
public:
    static inline const QString noItemsMessage = QStringLiteral("An invoice must have at least one item.");

    explicit InvoiceRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the invoice and its lines as pending "insert"; the total is always computed
    /// from the lines, whatever the invoice carried. Without lines nothing is written.
    QCoro::Task<Invoice> createInvoice(Invoice invoice, QString clinicId);
    /// Writes only the status; a pending operation other than "none" is kept.
    QCoro::Task<void> setStatus(QString id, QString status, QString clinicId);
    /// Every invoice of the clinic, newest issue first, with the patient's name and no lines.
    [[nodiscard]] LiveQuery<QList<Invoice>> watchInvoices(QString clinicId) const;
    /// The list of watchInvoices read a page at a time.
    [[nodiscard]] PagedLiveQuery<Invoice> pageInvoices(QString clinicId) const;
    /// The invoices of watchInvoices that belong to one patient, in the same order.
    [[nodiscard]] LiveQuery<QList<Invoice>> watchPatientInvoices(QString patientId, QString clinicId) const;
    /// The sum of the totals of the clinic's invoices of each status that has any, summed by
    /// the database.
    [[nodiscard]] LiveQuery<QList<std::pair<QString, double>>> watchTotalsByStatus(QString clinicId) const;
    /// Today's revenue (paid invoices by the day they were issued), summed by the database.
    [[nodiscard]] LiveQuery<double> watchTodayRevenue(QString clinicId) const;
    /// The lines of one invoice, in any clinic.
    QCoro::Task<QList<InvoiceItem>> getInvoiceItems(QString invoiceId) const;

    /// The sum of quantity x unit price over the lines, in their order.
    [[nodiscard]] static double totalOf(const QList<InvoiceItem> &items);
    [[nodiscard]] static Invoice toInvoice(const InvoiceWithPatient &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
