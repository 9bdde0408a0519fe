#pragma once

#include "models/invoice.h"
#include "platform/providers/action_notifier.h"

#include <memory>

namespace tovira {

class InvoiceRepository;

/// The billing screen's state: busy flag and failure text.
using InvoiceActionState = ActionState;

/// Raises invoices and changes their status in the signed-in user's clinic. A status change
/// sets no busy state and, on success, leaves the state as it was.
class InvoiceNotifier : public RepositoryActionNotifier<InvoiceRepository>
{
    Q_OBJECT

public:
    using RepositoryActionNotifier::RepositoryActionNotifier;

    QCoro::Task<bool> create(Invoice invoice);
    QCoro::Task<bool> setStatus(QString id, QString status);
};

} // namespace tovira
