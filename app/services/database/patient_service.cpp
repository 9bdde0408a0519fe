/*
 * Maps patient calls onto the patients table, with RemoteTable doing the sending and the
 * conversion.
 */
#include "services/database/patient_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PatientService::PatientService(SupabaseClient &client)
    : _patients(client, u"patients"_s)
{
}

// Both references are read before the task is returned; the running request works on its own copy
// of the body.
QCoro::Task<Patient> PatientService::pushPatient(const Patient &patient, const QString &createdBy) const
{
    return _patients.push<Patient>(patient.toInsertJson(createdBy).toJson());
}

QCoro::Task<QList<Patient>> PatientService::pullPatientsSince(const DateTime &since) const
{
    return _patients.pullSince<Patient>(u"updated_at"_s, since);
}

} // namespace tovira
