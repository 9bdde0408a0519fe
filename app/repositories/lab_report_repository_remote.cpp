// Kept in its own file: the backend client's headers and the local database's headers do not
// mix in one translation unit.
#include "repositories/lab_report_repository.h"

#include "services/database/lab_report_service.h"

#include <stdexcept>

namespace tovira {

std::shared_ptr<LabReportService> LabReportRepository::remoteService(SupabaseClient *client)
{
    return client ? std::make_shared<LabReportService>(*client) : nullptr;
}

QCoro::Task<QUrl> LabReportRepository::getSignedUrl(QString storagePath, QString clinicId)
{
    auto service = _service;
    if (!service)
        throw std::logic_error("No lab report service to sign file addresses");
    co_return co_await service->getSignedUrl(std::move(storagePath), std::move(clinicId));
}

} // namespace tovira
