#pragma once

#include "models/doctor.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes listed doctors, switches their active flag and pulls the changed ones.
class DoctorService
{
public:
    explicit DoctorService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Doctor> pushDoctor(const Doctor &doctor) const;
    [[nodiscard]] QCoro::Task<Doctor> updateDoctorActive(const QString &id, bool isActive) const;
    [[nodiscard]] QCoro::Task<QList<Doctor>> pullDoctorsSince(const DateTime &since) const;

private:
    RemoteTable _doctors;
};

} // namespace tovira
