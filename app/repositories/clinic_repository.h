#pragma once

#include "models/clinic.h"
#include "services/database/clinic_service.h"

#include <QCoroTask>
#include <QString>

namespace tovira {

/// The clinic record and its invite code, read and changed on the backend directly.
class ClinicRepository
{
public:
    explicit ClinicRepository(ClinicService service);

    [[nodiscard]] QCoro::Task<Clinic> getClinic(QString clinicId) const;
    /// The clinic with its new code.
    [[nodiscard]] QCoro::Task<Clinic> regenerateInviteCode(QString clinicId) const;

private:
    ClinicService _service;
};

} // namespace tovira
