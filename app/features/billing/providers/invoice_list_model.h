#pragma once

#include "models/invoice.h"
#include "platform/providers/paged_record_list_model.h"

#include <QVariantList>

namespace tovira {

/// The clinic's invoices with their patients' names, most recently issued first (lines are read apart).
class InvoiceListModel : public PagedRecordListModelOf<Invoice>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the billing screens.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        InvoiceNumberRole,
        PatientIdRole,
        PatientNameRole,
        VisitIdRole,
        IssuedAtRole,
        TotalAmountRole,
        StatusRole,
        NotesRole,
        DiagnosisRole,
        TitleRole,
        TotalTextRole,
        StatusEntriesRole
    };
    Q_ENUM(Roles)

    using PagedRecordListModelOf::PagedRecordListModelOf;
    [[nodiscard]] const ListRoles<Invoice> &roles() const override;

    /// The patient's name, " • ", and the invoice number or "Assigning #…" while it has none.
    [[nodiscard]] static QString title(const Invoice &invoice);
    /// The status changes offered from a status: each a map of "label" and "status". A pending
    /// invoice whose total rounds to Rs 0.00 is not offered "paid".
    [[nodiscard]] static QVariantList statusEntries(const QString &status, double totalAmount);
    /// Whether the invoice's menu offers that new status.
    [[nodiscard]] static bool offers(const Invoice &invoice, const QString &status);
};

} // namespace tovira
