#pragma once

#include "models/medicine_dispense.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/medicine_dispenses_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

class AppDatabase;

/// Records medicines handed out at the pharmacy counter: each dispensing is a row of its own
/// and lowers the medicine's stock in the same local transaction.
class PharmacyRepository
{
public:
    static inline const QString medicineNotFoundMessage = QStringLiteral("Medicine not found.");
    static constexpr int recentLimit = 50;

    explicit PharmacyRepository(std::shared_ptr<AppDatabase> database);

    /// Fails with "Medicine not found." when the medicine is not stored.
    QCoro::Task<void> dispenseMedicine(MedicineDispense dispense, QString clinicId);
    /// In list order, each in its own transaction; lines of unknown medicines are skipped. A
    /// failure stops the batch and keeps the dispensings before it.
    QCoro::Task<void> dispenseMany(QList<MedicineDispense> dispenses, QString clinicId);
    /// The clinic's 50 most recent dispensings, newest first.
    [[nodiscard]] LiveQuery<QList<MedicineDispense>> watchRecentDispenses(QString clinicId) const;

    [[nodiscard]] static MedicineDispense toDispense(const MedicineDispensesTableData &row);

private:
    QCoro::Task<void> _applyDispense(MedicineDispense dispense, QString clinicId, bool skipMissingMedicine);

    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
