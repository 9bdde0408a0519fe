#pragma once

#include "features/billing/providers/invoice_list_model.h"

#include <QVariantList>

namespace tovira {

/// The billing page's rows: the invoice list with each card's title, total and status menu.
class InvoiceCardModel : public InvoiceListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the billing page.")

public:
    enum CardRoles { TitleRole = DiagnosisRole + 1, TotalTextRole, StatusEntriesRole };

    using InvoiceListModel::InvoiceListModel;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The patient's name, " • ", and the invoice number or "Assigning #…" while it has none.
    [[nodiscard]] static QString title(const Invoice &invoice);
    /// The status changes offered from a status: each a map of "label" and "status".
    [[nodiscard]] static QVariantList statusEntries(const QString &status);
};

} // namespace tovira
