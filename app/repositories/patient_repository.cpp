/*
 * Turns patient records into pending rows of the local database and stored rows back into records.
 * The two writes build their row by hand instead of calling writePending, because some columns
 * must differ from what the record holds. Each copies the database pointer first, adjusts the row,
 * stamps it in backend time and only then upserts it. The reads convert rows with toPatient, and
 * the one-off search is built on the live one.
 */
#include "repositories/patient_repository.h"

#include "core/utils/clock.h"
#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PatientRepository::PatientRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Patient> PatientRepository::registerPatient(Patient patient, QString clinicId, QString createdBy)
{
    auto database = _database;
    PatientsTableCompanion row = local_rows::toRow(patient, clinicId);
    // The backend numbers the patient.
    row.patientNumber = std::nullopt;
    // The creator comes from the caller's argument and replaces whatever the record gave the row.
    row.createdBy = createdBy;
    row.localOp = u"insert"_s;
    // The stamp has to come before the upsert, which takes the row by move.
    co_await stampEdit(*database, row);
    co_await database->upsertRow(database->patientsTable(), std::move(row));
    // The caller gets its own record back; the stamp and the other columns set above went into the
    // row, not into this record.
    co_return patient;
}

QCoro::Task<Patient> PatientRepository::updatePatient(Patient patient, QString clinicId)
{
    auto database = _database;
    // The empty braces below leave the number out of the write, whereas registration sets it to
    // null explicitly; exchanging the two would lose the stored number on an edit.
    PatientsTableCompanion row = local_rows::toRow(patient, clinicId);
    // The number is the backend's: an edit keeps the stored one.
    row.patientNumber = {};
    row.localOp = u"update"_s;
    co_await stampEdit(*database, row);
    co_await database->upsertRow(database->patientsTable(), std::move(row));
    co_return patient;
}

QCoro::Task<bool> PatientRepository::checkDuplicate(
    QString clinicId, std::optional<QString> cnic, QString mobile)
{
    auto database = _database;
    co_return co_await database->patientDuplicateExists(
        std::move(clinicId), std::move(cnic), std::move(mobile));
}

LiveQuery<QList<Patient>> PatientRepository::watchSearch(QString query, QString clinicId) const
{
    // The database takes the clinic before the query, the reverse of this method. Both are
    // QString, so a mix-up would still compile.
    return _database->watchPatients(std::move(clinicId), std::move(query))
        .mapEach(&PatientRepository::toPatient);
}

PagedLiveQuery<Patient> PatientRepository::pageSearch(QString query, QString clinicId) const
{
    return _database->pagePatients(std::move(clinicId), std::move(query))
        .mapEach(&PatientRepository::toPatient);
}

QCoro::Task<QList<Patient>> PatientRepository::searchPatients(QString query, QString clinicId)
{
    // Not used by name below: the copy keeps the database alive while the first value is awaited.
    auto database = _database;
    // Takes the first value of the live search, so the order and the limit are those of
    // watchSearch.
    co_return co_await watchSearch(std::move(query), std::move(clinicId)).first();
}

QCoro::Task<std::optional<Patient>> PatientRepository::getPatientById(QString id, QString clinicId)
{
    auto database = _database;
    const auto row = co_await database->getPatientById(std::move(id), std::move(clinicId));
    if (!row)
        co_return std::nullopt;
    co_return toPatient(*row);
}

LiveQuery<std::optional<Patient>> PatientRepository::watchPatient(QString id, QString clinicId) const
{
    return _database->watchPatientById(std::move(id), std::move(clinicId))
        .map([](const std::optional<PatientsTableData> &row) {
            // A missing row becomes an empty value in the stream, so a watcher can tell that there
            // is no patient.
            return row ? std::optional<Patient>(toPatient(*row)) : std::nullopt;
        });
}

QCoro::Task<OrderedCounts> PatientRepository::getDashboardStats(QString clinicId)
{
    auto database = _database;
    co_return co_await database->patientDashboardStats(std::move(clinicId));
}

Patient PatientRepository::toPatient(const PatientsTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
