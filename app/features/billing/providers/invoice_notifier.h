#pragma once

#include "models/invoice.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class InvoiceRepository;

/// The billing screen's state: busy flag and failure text.
struct InvoiceActionState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// Raises invoices and changes their status in the signed-in user's clinic. A status change
/// sets no busy state and, on success, leaves the state as it was.
class InvoiceNotifier : public ActionNotifierOf<InvoiceActionState>
{
    Q_OBJECT

public:
    InvoiceNotifier(
        std::shared_ptr<InvoiceRepository> repository, SignedInProfile profile, QObject *parent = nullptr);

    QCoro::Task<bool> create(Invoice invoice);
    QCoro::Task<bool> setStatus(QString id, QString status);

private:
    std::shared_ptr<InvoiceRepository> _repository;
    SignedInProfile _profile;
};

} // namespace tovira
