/*
 * Records dispensed medicines and lowers the stock to match. Both public writes end in
 * _applyDispense, which reads the medicine, works out the new stock and then stores the dispensing
 * and the stock in one transaction. They differ in how a missing medicine is treated: the single
 * call throws, the batch skips the line.
 */
#include "repositories/pharmacy_repository.h"

#include "core/errors/app_exception.h"
#include "repositories/local_records.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PharmacyRepository::PharmacyRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<void> PharmacyRepository::_applyDispense(
    MedicineDispense dispense, QString clinicId, bool skipMissingMedicine)
{
    auto database = _database;
    const auto medicine = co_await database->getMedicineById(dispense->medicineId);
    if (!medicine) {
        // Either way the method ends before anything is written for this line.
        if (skipMissingMedicine)
            co_return;
        throw AppException(medicineNotFoundMessage);
    }
    // The stock never goes below zero: 5 in stock less 3 dispensed gives 2, while 5 less 8 gives
    // 0. This resulting figure, not the difference, is what decrementMedicineStock is given.
    const qint64 newStock = std::max<qint64>(medicine->stockQuantity - dispense->quantityDispensed, 0);

    const MedicineDispense::Fields &f = dispense.fields();
    MedicineDispensesTableCompanion row = local_rows::toRow(dispense, clinicId);
    // The author is written once, by the push's answer.
    row.dispensedBy = {};
    row.localOp = u"insert"_s;
    auto writing
        = database->transaction([database, row, medicineId = f.medicineId, newStock]() -> QCoro::Task<void> {
              co_await database->upsertRow(database->medicineDispensesTable(), row);
              co_await database->decrementMedicineStock(medicineId, newStock);
          });
    co_await std::move(writing);
}

QCoro::Task<void> PharmacyRepository::dispenseMedicine(MedicineDispense dispense, QString clinicId)
{
    return _applyDispense(std::move(dispense), std::move(clinicId), false);
}

QCoro::Task<void> PharmacyRepository::dispenseMany(QList<MedicineDispense> dispenses, QString clinicId)
{
    auto database = _database;
    // A repository of the coroutine's own on the same database, so the loop does not depend on
    // this object surviving the awaits.
    PharmacyRepository self(database);
    // Each line is awaited before the next one reads the stock, so two lines of one medicine add
    // up: from 10, lines of 4 and 3 leave 6 and then 3.
    for (const MedicineDispense &dispense : dispenses)
        co_await self._applyDispense(dispense, clinicId, true);
}

LiveQuery<QList<MedicineDispense>> PharmacyRepository::watchRecentDispenses(QString clinicId) const
{
    return _database->watchRecentDispenses(std::move(clinicId)).mapEach(&PharmacyRepository::toDispense);
}

MedicineDispense PharmacyRepository::toDispense(const MedicineDispensesTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
