/*
 * Writes medicine edits to the local database as pending rows and turns its queries into live
 * lists of Medicine records. Creating and updating both go through writePending, which builds the
 * row, stamps it in backend time and upserts it, and differ only in the pending operation they
 * name. The list queries convert each stored row with toMedicine; the counts pass through
 * unchanged.
 */
#include "repositories/medicine_repository.h"

#include "repositories/local_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineRepository::MedicineRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Medicine> MedicineRepository::createMedicine(Medicine medicine, QString clinicId)
{
    // The task is handed on without being awaited here: writePending takes its arguments by value,
    // so it holds the database and the record itself and does not need this repository to outlive
    // it.
    return writePending(
        _database, _database->medicinesTable(), std::move(medicine), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Medicine> MedicineRepository::updateMedicine(Medicine medicine, QString clinicId)
{
    return writePending(
        _database, _database->medicinesTable(), std::move(medicine), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> MedicineRepository::setActive(QString id, bool active, QString clinicId)
{
    // The row is found by its id alone; the clinic plays no part in the write.
    Q_UNUSED(clinicId)
    auto database = _database;
    // The shared pointer copied into the coroutine keeps the database object alive until the write
    // ends, even if the repository is destroyed meanwhile.
    co_await database->setMedicineActive(std::move(id), active);
}

LiveQuery<QList<Medicine>> MedicineRepository::watchMedicines(QString clinicId) const
{
    return _database->watchMedicines(std::move(clinicId)).mapEach(&MedicineRepository::toMedicine);
}

PagedLiveQuery<Medicine> MedicineRepository::pageMedicines(QString clinicId) const
{
    return _database->pageMedicines(std::move(clinicId)).mapEach(&MedicineRepository::toMedicine);
}

LiveQuery<std::pair<qint64, qint64>> MedicineRepository::watchMedicineCounts(QString clinicId) const
{
    return _database->watchMedicineCounts(std::move(clinicId));
}

LiveQuery<QList<Medicine>> MedicineRepository::watchMedicineSearch(QString clinicId, QString query) const
{
    return _database->watchMedicineSearch(std::move(clinicId), std::move(query))
        .mapEach(&MedicineRepository::toMedicine);
}

LiveQuery<qint64> MedicineRepository::watchLowStockCount(QString clinicId) const
{
    return _database->watchLowStockCount(std::move(clinicId));
}

LiveQuery<QList<Medicine>> MedicineRepository::watchLowStockMedicines(QString clinicId) const
{
    return _database->watchLowStockMedicines(std::move(clinicId))
        .mapEach(&MedicineRepository::toMedicine);
}

LiveQuery<QList<Medicine>> MedicineRepository::watchTrackedMedicines(QString clinicId, int count) const
{
    return _database->watchTrackedMedicines(std::move(clinicId), count)
        .mapEach(&MedicineRepository::toMedicine);
}

Medicine MedicineRepository::toMedicine(const MedicinesTableData &row)
{
    return local_rows::toRecord(row);
}

} // namespace tovira
