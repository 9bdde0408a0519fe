#pragma once

#include "models/patient.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/query_records.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/patients_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;

/// Registers and edits the clinic's patients in the local database (local first: the rows
/// wait as pending until synchronisation), checks for duplicates and answers searches.
class PatientRepository
{
public:
    explicit PatientRepository(std::shared_ptr<AppDatabase> database);

    /// Stores a new patient as pending "insert", with no patient number yet.
    QCoro::Task<Patient> registerPatient(Patient patient, QString clinicId, QString createdBy);
    /// Stores the edited fields as pending "update"; the patient number and the creator stay.
    QCoro::Task<Patient> updatePatient(Patient patient, QString clinicId);
    /// True when a patient of the clinic has the same mobile, or the same non-empty CNIC.
    QCoro::Task<bool> checkDuplicate(QString clinicId, std::optional<QString> cnic, QString mobile);
    /// Newest first; a blank query gives the 20 newest.
    [[nodiscard]] LiveQuery<QList<Patient>> watchSearch(QString query, QString clinicId) const;
    /// The list of watchSearch read a page at a time.
    [[nodiscard]] PagedLiveQuery<Patient> pageSearch(QString query, QString clinicId) const;
    QCoro::Task<QList<Patient>> searchPatients(QString query, QString clinicId);
    QCoro::Task<std::optional<Patient>> getPatientById(QString id, QString clinicId);
    /// The stored patient, again after every change of it (an edit, a pulled row); none without one.
    [[nodiscard]] LiveQuery<std::optional<Patient>> watchPatient(QString id, QString clinicId) const;
    /// "totalPatients" then "newPatientsToday".
    QCoro::Task<OrderedCounts> getDashboardStats(QString clinicId);

    [[nodiscard]] static Patient toPatient(const PatientsTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
