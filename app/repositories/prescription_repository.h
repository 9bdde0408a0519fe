#pragma once

#include "models/prescription.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/prescription_items_table.h"
#include "services/local_db/tables/prescriptions_table.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;

/// The prescriptions of one patient's visits with their lines, by visit id. A visit with more
/// than one prescription breaks the one-prescription rule: it is named in `ambiguousVisits`
/// instead, as its own look-up would fail.
struct PatientVisitPrescriptions
{
    QHash<QString, Prescription> byVisit;
    QSet<QString> ambiguousVisits;
};

/// Stores a visit's one prescription with its lines in one local transaction and gives it
/// back as a live value.
class PrescriptionRepository
{
public:
    static inline const QString alreadyPrescribedMessage
        = QStringLiteral("This visit already has a prescription.");

    explicit PrescriptionRepository(std::shared_ptr<AppDatabase> database);

    /// Refuses a visit that already has a local prescription (nothing written); otherwise
    /// stores the prescription and its lines, all pending "insert", or none of them.
    QCoro::Task<Prescription> createPrescription(Prescription prescription, QString clinicId);
    /// The visit's prescription with its current lines, or none; any clinic.
    [[nodiscard]] LiveQuery<std::optional<Prescription>> watchPrescriptionForVisit(QString visitId) const;
    /// The prescriptions of the patient's visits in the clinic with their lines, read by one
    /// statement for the prescriptions and one for the lines, whatever the number of visits.
    [[nodiscard]] LiveQuery<PatientVisitPrescriptions> watchPrescriptionsForPatientVisits(
        QString patientId, QString clinicId) const;

    [[nodiscard]] static Prescription toPrescription(
        const PrescriptionsTableData &row, const QList<PrescriptionItemsTableData> &items);
    [[nodiscard]] static PrescriptionItem toItem(const PrescriptionItemsTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
