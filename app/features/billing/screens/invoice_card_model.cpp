/*
 * Adds what a billing card shows to the invoice list: a title, a total text and the status changes
 * on offer. Each is computed from the row's invoice when it is read, and the base model answers
 * for its own roles.
 */
#include "features/billing/screens/invoice_card_model.h"

#include "core/utils/format_pkr.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

QVariantMap entry(const QString &label, const QString &status)
{
    return { { u"label"_s, label }, { u"status"_s, status } };
}

} // namespace

QString InvoiceCardModel::title(const Invoice &invoice)
{
    // A missing number and an empty one are treated alike; both give the placeholder.
    const QString number = invoice.fields().invoiceNumber.value_or(QString());
    return invoice.fields().patientName + u" • "_s + (number.isEmpty() ? u"Assigning #…"_s : number);
}

// A status other than "pending" and "paid" gives an empty list, so a cancelled or refunded invoice
// offers no further change.
QVariantList InvoiceCardModel::statusEntries(const QString &status)
{
    if (status == u"pending"_s)
        return { entry(u"Mark as Paid"_s, u"paid"_s), entry(u"Cancel"_s, u"cancelled"_s) };
    if (status == u"paid"_s)
        return { entry(u"Refund"_s, u"refunded"_s) };
    return {};
}

QVariant InvoiceCardModel::data(const QModelIndex &index, int role) const
{
    // Relies on the base model's roles ending at DiagnosisRole, since TitleRole is the value after
    // it.
    if (role < TitleRole)
        return InvoiceListModel::data(index, role);
    const Invoice *invoice = recordAt(index);
    if (!invoice)
        return {};
    switch (role) {
    case TitleRole:
        return title(*invoice);
    case TotalTextRole:
        return QString(u"Total: "_s + formatPkr(invoice->fields().totalAmount));
    case StatusEntriesRole:
        return statusEntries(invoice->fields().status);
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceCardModel::roleNames() const
{
    QHash<int, QByteArray> names = InvoiceListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(TotalTextRole, "totalText");
    names.insert(StatusEntriesRole, "statusEntries");
    return names;
}

} // namespace tovira
