/*
 * Passes appointment reads and writes on to the local database. Creating and updating share
 * writePending() and differ in the operation name they give it, while cancelling is a status
 * change to "cancelled". Watched and paged reads arrive as rows joined with the patient, and
 * toAppointment() turns each into a record.
 */
#include "repositories/appointment_repository.h"

#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

AppointmentRepository::AppointmentRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Appointment> AppointmentRepository::createAppointment(Appointment appointment, QString clinicId)
{
    return writePending(
        _database, _database->appointmentsTable(), std::move(appointment), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Appointment> AppointmentRepository::updateAppointment(Appointment appointment, QString clinicId)
{
    return writePending(
        _database, _database->appointmentsTable(), std::move(appointment), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> AppointmentRepository::setStatus(QString id, QString status, QString clinicId)
{
    Q_UNUSED(clinicId)
    auto database = _database;
    // The coroutine holds its own shared pointer, so the database stays alive through the wait
    // even if this repository is destroyed meanwhile.
    co_await database->setAppointmentStatus(std::move(id), std::move(status));
}

QCoro::Task<void> AppointmentRepository::cancel(QString id, QString clinicId)
{
    return setStatus(std::move(id), u"cancelled"_s, std::move(clinicId));
}

LiveQuery<qint64> AppointmentRepository::watchTodayCount(QString clinicId) const
{
    return _database->watchTodayAppointmentsCount(std::move(clinicId));
}

LiveQuery<QList<Appointment>> AppointmentRepository::watchAppointments(QString clinicId) const
{
    return _database->watchAppointmentsWithPatient(std::move(clinicId))
        .mapEach(&AppointmentRepository::toAppointment);
}

PagedLiveQuery<Appointment> AppointmentRepository::pageAppointments(QString clinicId) const
{
    return _database->pageAppointmentsWithPatient(std::move(clinicId))
        .mapEach(&AppointmentRepository::toAppointment);
}

LiveQuery<QList<Appointment>> AppointmentRepository::watchComingDays(QString clinicId, int days) const
{
    return _database->watchAppointmentsOfComingDays(std::move(clinicId), days)
        .mapEach(&AppointmentRepository::toAppointment);
}

QCoro::Task<QList<std::pair<DateTime, qint64>>> AppointmentRepository::appointmentsPerDay(
    QString clinicId) const
{
    // Copied into the coroutine's frame for the same reason as in setStatus().
    auto database = _database;
    co_return co_await database->appointmentsPerDay(std::move(clinicId));
}

Appointment AppointmentRepository::toAppointment(const AppointmentWithPatient &joined)
{
    // The patient's name comes from the join and not from the appointment's own row, so it is
    // filled in on the fields before the record is built from them.
    Appointment::Fields fields = local_rows::toRecord(joined.appointment).fields();
    fields.patientName = joined.patientName;
    return Appointment(std::move(fields));
}

} // namespace tovira
