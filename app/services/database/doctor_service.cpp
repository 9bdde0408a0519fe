/*
 * Maps doctor calls onto the doctors table, leaving sending, conversion and error translation to
 * RemoteTable.
 */
#include "services/database/doctor_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorService::DoctorService(SupabaseClient &client)
    : _doctors(client, u"doctors"_s)
{
}

// An upsert, so pushing a doctor whose id is already stored updates that row instead of failing as
// a duplicate.
QCoro::Task<Doctor> DoctorService::pushDoctor(const Doctor &doctor) const
{
    return _doctors.push<Doctor>(doctor.toInsertJson().toJson());
}

QCoro::Task<Doctor> DoctorService::updateDoctorActive(const QString &id, bool isActive) const
{
    // Only is_active is sent; an id without a row fails the task.
    return _doctors.change<Doctor>(id, JsonObjectBuilder().add(u"is_active"_s, isActive).toJson());
}

QCoro::Task<QList<Doctor>> DoctorService::pullDoctorsSince(const DateTime &since) const
{
    return _doctors.pullSince<Doctor>(u"updated_at"_s, since);
}

} // namespace tovira
