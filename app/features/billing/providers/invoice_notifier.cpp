/*
 * Runs invoice changes through the repository and reports failures as state text and a false
 * result.
 */
#include "features/billing/providers/invoice_notifier.h"

#include "repositories/invoice_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QCoro::Task<bool> InvoiceNotifier::create(Invoice invoice)
{
    return runOnRepository(u"create an invoice"_s, &InvoiceRepository::createInvoice, std::move(invoice));
}

QCoro::Task<bool> InvoiceNotifier::setStatus(QString id, QString status)
{
    // This object may be destroyed while the coroutine is suspended. The copied pointer keeps the
    // repository alive until then, and self tells whether the state can still be set.
    QPointer<InvoiceNotifier> self(this);
    std::shared_ptr<InvoiceRepository> repository = _repository;
    std::optional<QString> error;
    try {
        const std::optional<UserProfile> user = _profile ? _profile() : std::nullopt;
        if (!user)
            throw AppException(loginRequiredMessage(u"update an invoice"_s));
        co_await repository->setStatus(id, status, user->fields().clinicId);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    // Success skips this, so an earlier error text stays.
    if (error && self)
        self->setState({ .isLoading = false, .errorMessage = error });
    co_return !error;
}

} // namespace tovira
