#pragma once

#include "models/doctor.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/doctors_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

class AppDatabase;

/// The clinic's list of doctors in the local database: add, edit, switch active, and the
/// full and active lists.
class DoctorRepository
{
public:
    explicit DoctorRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the whole record as pending "insert".
    QCoro::Task<Doctor> createDoctor(Doctor doctor, QString clinicId);
    /// Stores the whole record as pending "update".
    QCoro::Task<Doctor> updateDoctor(Doctor doctor, QString clinicId);
    /// Writes only the flag; a pending operation other than "none" is kept. An unknown id
    /// changes nothing.
    QCoro::Task<void> setActive(QString id, bool active, QString clinicId);
    /// Every doctor of the clinic, by name A to Z.
    [[nodiscard]] LiveQuery<QList<Doctor>> watchDoctors(QString clinicId) const;
    /// The clinic's active doctors, by name A to Z.
    [[nodiscard]] LiveQuery<QList<Doctor>> watchActiveDoctors(QString clinicId) const;

    [[nodiscard]] static Doctor toDoctor(const DoctorsTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
