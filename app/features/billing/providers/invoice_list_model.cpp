#include "features/billing/providers/invoice_list_model.h"

#include "core/utils/format_pkr.h"
#include "features/patients/providers/patient_list_models.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

QVariantMap entry(const QString &label, const QString &status)
{
    return { { u"label"_s, label }, { u"status"_s, status } };
}

} // namespace

QString InvoiceListModel::title(const Invoice &invoice)
{
    const QString number = invoice.fields().invoiceNumber.value_or(QString());
    return invoice.fields().patientName + u" • "_s + (number.isEmpty() ? u"Assigning #…"_s : number);
}

QVariantList InvoiceListModel::statusEntries(const QString &status)
{
    if (status == u"pending"_s)
        return { entry(u"Mark as Paid"_s, u"paid"_s), entry(u"Cancel"_s, u"cancelled"_s) };
    if (status == u"paid"_s)
        return { entry(u"Refund"_s, u"refunded"_s) };
    return {};
}

QVariant InvoiceListModel::data(const QModelIndex &index, int role) const
{
    const Invoice *invoice = recordAt(index);
    if (!invoice)
        return {};
    const Invoice::Fields &f = invoice->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case InvoiceNumberRole:
        // No number until the backend has assigned one.
        return textOrEmpty(f.invoiceNumber);
    case PatientIdRole:
        return f.patientId;
    case PatientNameRole:
        return f.patientName;
    case VisitIdRole:
        return textOrEmpty(f.visitId);
    case IssuedAtRole:
        return f.createdAt.toQDateTime();
    case TotalAmountRole:
        return f.totalAmount;
    case StatusRole:
        return f.status;
    case NotesRole:
        return textOrEmpty(f.notes);
    case DiagnosisRole:
        return textOrEmpty(f.diagnosis);
    case TitleRole:
        return title(*invoice);
    case TotalTextRole:
        return QString(u"Total: "_s + formatPkr(f.totalAmount));
    case StatusEntriesRole:
        return statusEntries(f.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    return { { IdRole, "id" }, { InvoiceNumberRole, "invoiceNumber" }, { PatientIdRole, "patientId" },
        { PatientNameRole, "patientName" }, { VisitIdRole, "visitId" }, { IssuedAtRole, "issuedAt" },
        { TotalAmountRole, "totalAmount" }, { StatusRole, "status" }, { NotesRole, "notes" },
        { DiagnosisRole, "diagnosis" }, { TitleRole, "title" }, { TotalTextRole, "totalText" },
        { StatusEntriesRole, "statusEntries" } };
}

} // namespace tovira
