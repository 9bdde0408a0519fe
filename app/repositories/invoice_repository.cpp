/*
 * Builds invoices with their lines in the local database and serves them as live, paged and
 * one-time reads. Creation prepares every row first and then writes them in a single transaction.
 * Invoice lists pass through toInvoice, which adds the joined patient name, while sums and
 * statuses come straight from the database.
 */
#include "repositories/invoice_repository.h"

#include "core/errors/app_exception.h"
#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

InvoiceRepository::InvoiceRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

// Adds up in floating point without rounding: 2 x 150.0 plus 1 x 80.0 gives 380.0, and an empty
// list gives 0.0.
double InvoiceRepository::totalOf(const QList<InvoiceItem> &items)
{
    double total = 0.0;
    for (const InvoiceItem &item : items)
        total += double(item->quantity) * item->unitPrice;
    return total;
}

QCoro::Task<Invoice> InvoiceRepository::createInvoice(Invoice invoice, QString clinicId)
{
    if (invoice->items.isEmpty())
        throw AppException(noItemsMessage);
    auto database = _database;
    Invoice::Fields fields = invoice.fields();
    // Set before the row is built, so that the stored invoice and the returned one carry the same
    // total.
    fields.totalAmount = totalOf(fields.items);

    InvoicesTableCompanion row = local_rows::toRow(Invoice(fields), clinicId);
    // The backend numbers the invoice.
    row.invoiceNumber = std::nullopt;
    row.localOp = u"insert"_s;
    co_await stampEdit(*database, row);

    QList<InvoiceItemsTableCompanion> itemRows;
    for (const InvoiceItem &item : fields.items) {
        InvoiceItemsTableCompanion itemRow = local_rows::toRow(item, clinicId);
        // Overrides whatever invoice id the line carried, tying each line to the invoice written
        // with it.
        itemRow.invoiceId = fields.id;
        itemRow.localOp = u"insert"_s;
        itemRows.append(std::move(itemRow));
    }

    // The lambda owns copies of the rows and the database pointer. The invoice goes in before its
    // lines, and a failure in any upsert fails the whole transaction, so no invoice is left with
    // only some of its lines.
    auto writing = database->transaction([database, row, itemRows]() -> QCoro::Task<void> {
        co_await database->upsertRow(database->invoicesTable(), row);
        for (const InvoiceItemsTableCompanion &itemRow : itemRows)
            co_await database->upsertRow(database->invoiceItemsTable(), itemRow);
    });
    co_await std::move(writing);
    // The returned lines are as the caller passed them; the invoice id was set only on the stored
    // rows.
    co_return Invoice(std::move(fields));
}

QCoro::Task<void> InvoiceRepository::setStatus(QString id, QString status, QString clinicId)
{
    Q_UNUSED(clinicId)
    auto database = _database;
    co_await database->setInvoiceStatus(std::move(id), std::move(status));
}

LiveQuery<double> InvoiceRepository::watchTodayRevenue(QString clinicId) const
{
    return _database->watchTodayRevenue(std::move(clinicId));
}

LiveQuery<QList<Invoice>> InvoiceRepository::watchInvoices(QString clinicId) const
{
    return _database->watchInvoicesWithPatient(std::move(clinicId)).mapEach(&InvoiceRepository::toInvoice);
}

PagedLiveQuery<Invoice> InvoiceRepository::pageInvoices(QString clinicId) const
{
    return _database->pageInvoicesWithPatient(std::move(clinicId)).mapEach(&InvoiceRepository::toInvoice);
}

LiveQuery<QList<Invoice>> InvoiceRepository::watchPatientInvoices(QString patientId, QString clinicId) const
{
    return _database->watchInvoicesOfPatient(std::move(patientId), std::move(clinicId))
        .mapEach(&InvoiceRepository::toInvoice);
}

LiveQuery<QList<std::pair<QString, double>>> InvoiceRepository::watchTotalsByStatus(QString clinicId) const
{
    return _database->watchInvoiceTotalsByStatus(std::move(clinicId));
}

QCoro::Task<QList<InvoiceItem>> InvoiceRepository::getInvoiceItems(QString invoiceId) const
{
    auto database = _database;
    const LiveQuery<QList<InvoiceItemsTableData>> query = database->watchInvoiceItems(std::move(invoiceId));
    // Takes just the first result of the live query, so later changes to the lines do not reach
    // the caller.
    const QList<InvoiceItemsTableData> rows = co_await query.first();
    QList<InvoiceItem> items;
    items.reserve(rows.size());
    for (const InvoiceItemsTableData &row : rows)
        items.append(local_rows::toRecord(row));
    co_return items;
}

Invoice InvoiceRepository::toInvoice(const InvoiceWithPatient &joined)
{
    Invoice::Fields fields = local_rows::toRecord(joined.invoice).fields();
    fields.patientName = joined.patientName;
    return Invoice(std::move(fields));
}

} // namespace tovira
