/*
 * Turns invoices into list rows: stored fields are exposed directly, while the title, the total
 * text and the status menu are computed from them. The rules for changing a status sit in
 * statusEntries, which feeds both the menu role and the offers check, so the two cannot disagree.
 */
#include "features/billing/providers/invoice_list_model.h"

#include "core/utils/format_pkr.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// offers reads the "status" key back, so the key must stay the same in both places.
QVariantMap entry(const QString &label, const QString &status)
{
    return { { u"label"_s, label }, { u"status"_s, status } };
}

} // namespace

QString InvoiceListModel::title(const Invoice &invoice)
{
    // A missing number and an empty one are treated alike: both show the placeholder.
    const QString number = invoice.fields().invoiceNumber.value_or(QString());
    return invoice.fields().patientName + u" • "_s + (number.isEmpty() ? u"Assigning #…"_s : number);
}

QVariantList InvoiceListModel::statusEntries(const QString &status, double totalAmount)
{
    // An invoice of Rs 0.00 has nothing to pay: marked paid it would count as revenue that
    // never came in. It can still be cancelled.
    const bool nothingToPay = std::round(totalAmount * 100.0) <= 0;
    // The total is compared in whole hundredths: 0.004 gives 0.4, rounds to 0 and leaves only
    // Cancel, while 0.01 gives 1 and can be paid. Negative totals count as nothing to pay as well.
    // This test must come before the general pending case, which would otherwise offer "paid".
    if (status == u"pending"_s && nothingToPay)
        return { entry(u"Cancel"_s, u"cancelled"_s) };
    if (status == u"pending"_s)
        return { entry(u"Mark as Paid"_s, u"paid"_s), entry(u"Cancel"_s, u"cancelled"_s) };
    if (status == u"paid"_s)
        return { entry(u"Refund"_s, u"refunded"_s) };
    // Any other status, such as cancelled or refunded, is final here: the menu is empty and offers
    // returns false.
    return {};
}

const ListRoles<Invoice> &InvoiceListModel::roles() const
{
    // Built on the first call and shared by all instances, so the returned reference stays valid.
    static const ListRoles<Invoice> table { InvoiceNumberRole,
        {
            { IdRole, "id", &Invoice::Fields::id },
            // No number until the backend has assigned one.
            { InvoiceNumberRole, "invoiceNumber", &Invoice::Fields::invoiceNumber },
            { PatientIdRole, "patientId", &Invoice::Fields::patientId },
            { PatientNameRole, "patientName", &Invoice::Fields::patientName },
            { VisitIdRole, "visitId", &Invoice::Fields::visitId },
            { IssuedAtRole, "issuedAt", &Invoice::Fields::createdAt },
            { TotalAmountRole, "totalAmount", &Invoice::Fields::totalAmount },
            { StatusRole, "status", &Invoice::Fields::status },
            { NotesRole, "notes", &Invoice::Fields::notes },
            { DiagnosisRole, "diagnosis", &Invoice::Fields::diagnosis },
            { TitleRole, "title", &InvoiceListModel::title },
            { TotalTextRole, "totalText",
                [](const Invoice::Fields &f) { return QString(u"Total: "_s + formatPkr(f.totalAmount)); } },
            { StatusEntriesRole, "statusEntries",
                [](const Invoice::Fields &f) { return statusEntries(f.status, f.totalAmount); } },
        } };
    return table;
}

bool InvoiceListModel::offers(const Invoice &invoice, const QString &status)
{
    // For a paid invoice, "refunded" gives true, but "paid" and "cancelled" give false.
    const QVariantList entries = statusEntries(invoice.fields().status, invoice.fields().totalAmount);
    return std::any_of(entries.cbegin(), entries.cend(),
        [&](const QVariant &e) { return e.toMap().value(u"status"_s).toString() == status; });
}

} // namespace tovira
