#include "repositories/doctor_repository.h"

#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DoctorRepository::DoctorRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Doctor> DoctorRepository::write(Doctor doctor, QString clinicId, QString localOp)
{
    auto database = _database;
    DoctorsTableCompanion row = local_rows::toRow(doctor, clinicId);
    row.localOp = localOp;
    co_await database->upsertRow(database->doctorsTable(), std::move(row));
    co_return doctor;
}

QCoro::Task<Doctor> DoctorRepository::createDoctor(Doctor doctor, QString clinicId)
{
    return write(std::move(doctor), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Doctor> DoctorRepository::updateDoctor(Doctor doctor, QString clinicId)
{
    return write(std::move(doctor), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> DoctorRepository::setActive(QString id, bool active, QString clinicId)
{
    Q_UNUSED(clinicId)
    auto database = _database;
    co_await database->setDoctorActive(std::move(id), active);
}

LiveQuery<QList<Doctor>> DoctorRepository::watchDoctors(QString clinicId) const
{
    return _database->watchDoctors(std::move(clinicId)).map(&DoctorRepository::toDoctors);
}

LiveQuery<QList<Doctor>> DoctorRepository::watchActiveDoctors(QString clinicId) const
{
    return _database->watchActiveDoctors(std::move(clinicId)).map(&DoctorRepository::toDoctors);
}

Doctor DoctorRepository::toDoctor(const DoctorsTableData &row)
{
    return local_rows::toRecord(row);
}

QList<Doctor> DoctorRepository::toDoctors(const QList<DoctorsTableData> &rows)
{
    QList<Doctor> doctors;
    doctors.reserve(rows.size());
    for (const DoctorsTableData &row : rows)
        doctors.append(toDoctor(row));
    return doctors;
}

} // namespace tovira
