#pragma once

#include "models/appointment.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/sql/live_query.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

class AppDatabase;
struct AppointmentWithPatient;

/// The clinic's appointments in the local database: schedule, edit, change status, and the
/// live list joined with patient names.
class AppointmentRepository
{
public:
    explicit AppointmentRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the whole record as pending "insert".
    QCoro::Task<Appointment> createAppointment(Appointment appointment, QString clinicId);
    /// Stores the whole record as pending "update".
    QCoro::Task<Appointment> updateAppointment(Appointment appointment, QString clinicId);
    /// Writes only the status; a pending operation other than "none" is kept. An unknown id
    /// changes nothing.
    QCoro::Task<void> setStatus(QString id, QString status, QString clinicId);
    QCoro::Task<void> cancel(QString id, QString clinicId);
    /// Every appointment of the clinic, earliest first, with the patient's name.
    [[nodiscard]] LiveQuery<QList<Appointment>> watchAppointments(QString clinicId) const;
    /// The list of watchAppointments read a page at a time.
    [[nodiscard]] PagedLiveQuery<Appointment> pageAppointments(QString clinicId) const;
    /// The appointments of `days` local days from today on, earliest first, with the patient's name.
    [[nodiscard]] LiveQuery<QList<Appointment>> watchComingDays(QString clinicId, int days) const;
    /// Today's appointments of any status, counted by the database.
    [[nodiscard]] LiveQuery<qint64> watchTodayCount(QString clinicId) const;
    /// The 14 local days up to today, oldest first, with their appointment counts.
    QCoro::Task<QList<std::pair<DateTime, qint64>>> appointmentsPerDay(QString clinicId) const;

    [[nodiscard]] static Appointment toAppointment(const AppointmentWithPatient &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
