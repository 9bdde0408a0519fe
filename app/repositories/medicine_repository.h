#pragma once

#include "models/medicine.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/medicines_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace tovira {

class AppDatabase;

/// The clinic's medicine catalogue in the local database: create, edit, switch active, and
/// the lists used when prescribing, dispensing and watching stock.
class MedicineRepository
{
public:
    explicit MedicineRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the whole record as pending "insert".
    QCoro::Task<Medicine> createMedicine(Medicine medicine, QString clinicId);
    /// Stores the whole record, stock included, as pending "update".
    QCoro::Task<Medicine> updateMedicine(Medicine medicine, QString clinicId);
    /// Writes only the flag; a pending operation other than "none" is kept. An unknown id
    /// changes nothing.
    QCoro::Task<void> setActive(QString id, bool active, QString clinicId);
    /// Every medicine of the clinic, active or not, by name.
    [[nodiscard]] LiveQuery<QList<Medicine>> watchMedicines(QString clinicId) const;
    /// The list of watchMedicines read a page at a time (medicines of one name by their id).
    [[nodiscard]] PagedLiveQuery<Medicine> pageMedicines(QString clinicId) const;
    /// The number of the clinic's medicines, then of the active ones, counted by the database.
    [[nodiscard]] LiveQuery<std::pair<qint64, qint64>> watchMedicineCounts(QString clinicId) const;
    /// Active medicines whose name holds the trimmed query, by name, at most 20.
    [[nodiscard]] LiveQuery<QList<Medicine>> watchMedicineSearch(QString clinicId, QString query) const;
    /// Active medicines with a threshold whose stock is at or below it.
    [[nodiscard]] LiveQuery<QList<Medicine>> watchLowStockMedicines(QString clinicId) const;
    /// The first `count` medicines by name with a threshold, active or not.
    [[nodiscard]] LiveQuery<QList<Medicine>> watchTrackedMedicines(QString clinicId, int count) const;
    /// The number of those medicines, counted by the database.
    [[nodiscard]] LiveQuery<qint64> watchLowStockCount(QString clinicId) const;

    [[nodiscard]] static Medicine toMedicine(const MedicinesTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
