#pragma once

#include "models/prescription.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/prescription_items_table.h"
#include "services/local_db/tables/prescriptions_table.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;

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

    [[nodiscard]] static Prescription toPrescription(
        const PrescriptionsTableData &row, const QList<PrescriptionItemsTableData> &items);
    [[nodiscard]] static PrescriptionItem toItem(const PrescriptionItemsTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
