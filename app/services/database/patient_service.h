#pragma once

#include "models/patient.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes patients to the backend and pulls the changed ones.
class PatientService
{
public:
    explicit PatientService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Patient> pushPatient(const Patient &patient, const QString &createdBy) const;
    [[nodiscard]] QCoro::Task<QList<Patient>> pullPatientsSince(const DateTime &since) const;

private:
    RemoteTable _patients;
};

} // namespace tovira
