/*
 * Forwards both clinic calls to the service and returns its task unawaited, so results and
 * failures reach the caller as the service produced them.
 */
#include "repositories/clinic_repository.h"

namespace tovira {

ClinicRepository::ClinicRepository(ClinicService service)
    : _service(std::move(service))
{
}

QCoro::Task<Clinic> ClinicRepository::getClinic(QString clinicId) const
{
    return _service.getClinic(std::move(clinicId));
}

QCoro::Task<Clinic> ClinicRepository::regenerateInviteCode(QString clinicId) const
{
    return _service.regenerateInviteCode(std::move(clinicId));
}

} // namespace tovira
