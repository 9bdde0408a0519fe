#include "repositories/appointment_repository.h"

#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

AppointmentRepository::AppointmentRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Appointment> AppointmentRepository::write(
    Appointment appointment, QString clinicId, QString localOp)
{
    auto database = _database;
    AppointmentsTableCompanion row = local_rows::toRow(appointment, clinicId);
    row.localOp = localOp;
    co_await database->upsertRow(database->appointmentsTable(), std::move(row));
    co_return appointment;
}

QCoro::Task<Appointment> AppointmentRepository::createAppointment(Appointment appointment, QString clinicId)
{
    return write(std::move(appointment), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Appointment> AppointmentRepository::updateAppointment(Appointment appointment, QString clinicId)
{
    return write(std::move(appointment), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> AppointmentRepository::setStatus(QString id, QString status, QString clinicId)
{
    Q_UNUSED(clinicId)
    auto database = _database;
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

namespace {

QList<Appointment> toAppointments(const QList<AppointmentWithPatient> &rows)
{
    QList<Appointment> appointments;
    appointments.reserve(rows.size());
    for (const AppointmentWithPatient &row : rows)
        appointments.append(AppointmentRepository::toAppointment(row));
    return appointments;
}

} // namespace

LiveQuery<QList<Appointment>> AppointmentRepository::watchAppointments(QString clinicId) const
{
    return _database->watchAppointmentsWithPatient(std::move(clinicId)).map(&toAppointments);
}

LiveQuery<QList<Appointment>> AppointmentRepository::watchComingDays(QString clinicId, int days) const
{
    return _database->watchAppointmentsOfComingDays(std::move(clinicId), days).map(&toAppointments);
}

QCoro::Task<QList<std::pair<DateTime, qint64>>> AppointmentRepository::appointmentsPerDay(
    QString clinicId) const
{
    auto database = _database;
    co_return co_await database->appointmentsPerDay(std::move(clinicId));
}

Appointment AppointmentRepository::toAppointment(const AppointmentWithPatient &joined)
{
    Appointment::Fields fields = local_rows::toRecord(joined.appointment).fields();
    fields.patientName = joined.patientName;
    return Appointment(std::move(fields));
}

} // namespace tovira
