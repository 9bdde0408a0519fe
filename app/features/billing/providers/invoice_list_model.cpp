#include "features/billing/providers/invoice_list_model.h"

#include "features/patients/providers/patient_list_models.h"

namespace tovira {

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
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    return { { IdRole, "id" }, { InvoiceNumberRole, "invoiceNumber" }, { PatientIdRole, "patientId" },
        { PatientNameRole, "patientName" }, { VisitIdRole, "visitId" }, { IssuedAtRole, "issuedAt" },
        { TotalAmountRole, "totalAmount" }, { StatusRole, "status" }, { NotesRole, "notes" },
        { DiagnosisRole, "diagnosis" } };
}

} // namespace tovira
