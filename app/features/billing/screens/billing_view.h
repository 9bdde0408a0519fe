#pragma once

#include "features/billing/providers/invoice_list_model.h"
#include "features/billing/screens/create_invoice_form.h"
#include "features/shared/screens/record_page_view.h"
#include "platform/providers/provider_status.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace tovira {

/// The billing page: the live invoice list with its totals by status, the status changes,
/// printing, and the create dialog's form.
// The base in full: the QML type registrar finds a base only by its qualified name.
class BillingView : public tovira::RecordPageView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::InvoiceListModel *invoices READ invoices CONSTANT)
    Q_PROPERTY(tovira::CreateInvoiceForm *dialog READ dialog CONSTANT)
    Q_PROPERTY(QString paidText READ paidText NOTIFY totalsChanged)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY totalsChanged)
    Q_PROPERTY(QString refundsText READ refundsText NOTIFY totalsChanged)
    /// Whether the totals are read for the first time, with no failure.
    Q_PROPERTY(bool statsLoading READ statsLoading NOTIFY statusChanged)
    /// "Failed to load stats: <why>" in the totals' place while they cannot be read.
    Q_PROPERTY(QString statsFailureText READ statsFailureText NOTIFY statusChanged)

public:
    explicit BillingView(QObject *parent = nullptr);

    [[nodiscard]] InvoiceListModel *invoices() { return &_invoices; }
    [[nodiscard]] CreateInvoiceForm *dialog() { return &_dialog; }
    /// The sum of totalAmount over the invoices of one status, summed by the database.
    [[nodiscard]] double total(const QString &status) const;
    [[nodiscard]] QString paidText() const;
    [[nodiscard]] QString pendingText() const;
    [[nodiscard]] QString refundsText() const;
    [[nodiscard]] bool statsLoading() const;
    [[nodiscard]] QString statsFailureText() const;

    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void changeStatus(int row, const QString &status);
    /// Asks for the paper, builds the invoice's document and opens the print dialog.
    Q_INVOKABLE void printInvoice(int row);

protected:
    void bindContainer(ProviderContainer *container) override;

private:
    QCoro::Task<void> _changeStatus(QString id, QString status);
    QCoro::Task<void> _printInvoice(Invoice invoice);

    InvoiceListModel _invoices;
    CreateInvoiceForm _dialog;
    QList<std::pair<QString, double>> _totals;
    ProviderStatus _totalsStatus;
};

} // namespace tovira
