/*
 * Records the call first, then throws the queued failure or answers with the configured result.
 */
#include "services/pdf/fake_print_service.h"

#include "core/errors/app_exception.h"

namespace tovira {

QCoro::Task<bool> FakePrintService::print(QString documentName, QByteArray pdf)
{
    _calls.append(Call { std::move(documentName), std::move(pdf) });
    if (_failure) {
        // Emptying _failure before the throw makes one failNext() affect one call only.
        const QString message = *std::exchange(_failure, std::nullopt);
        throw AppException(message);
    }
    co_return _printed;
}

} // namespace tovira
