#include "repositories/doctor_repository.h"

#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorRepository::DoctorRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Doctor> DoctorRepository::createDoctor(Doctor doctor, QString clinicId)
{
    return writePending(
        _database, _database->doctorsTable(), std::move(doctor), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Doctor> DoctorRepository::updateDoctor(Doctor doctor, QString clinicId)
{
    return writePending(
        _database, _database->doctorsTable(), std::move(doctor), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> DoctorRepository::setActive(QString id, bool active, QString clinicId)
{
    // The id alone picks the row. The local pointer keeps the database alive while the write is
    // suspended.
    Q_UNUSED(clinicId)
    auto database = _database;
    co_await database->setDoctorActive(std::move(id), active);
}

LiveQuery<QList<Doctor>> DoctorRepository::watchDoctors(QString clinicId) const
{
    return _database->watchDoctors(std::move(clinicId)).mapEach(&DoctorRepository::toDoctor);
}

LiveQuery<QList<Doctor>> DoctorRepository::watchActiveDoctors(QString clinicId) const
{
    return _database->watchActiveDoctors(std::move(clinicId)).mapEach(&DoctorRepository::toDoctor);
}

Doctor DoctorRepository::toDoctor(const DoctorsTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
