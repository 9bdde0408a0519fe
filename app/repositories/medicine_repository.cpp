#include "repositories/medicine_repository.h"

#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineRepository::MedicineRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Medicine> MedicineRepository::write(Medicine medicine, QString clinicId, QString localOp)
{
    auto database = _database;
    MedicinesTableCompanion row = local_rows::toRow(medicine, clinicId);
    row.localOp = localOp;
    co_await database->upsertRow(database->medicinesTable(), std::move(row));
    co_return medicine;
}

QCoro::Task<Medicine> MedicineRepository::createMedicine(Medicine medicine, QString clinicId)
{
    return write(std::move(medicine), std::move(clinicId), u"insert"_s);
}

QCoro::Task<Medicine> MedicineRepository::updateMedicine(Medicine medicine, QString clinicId)
{
    return write(std::move(medicine), std::move(clinicId), u"update"_s);
}

QCoro::Task<void> MedicineRepository::setActive(QString id, bool active, QString clinicId)
{
    Q_UNUSED(clinicId)
    auto database = _database;
    co_await database->setMedicineActive(std::move(id), active);
}

LiveQuery<QList<Medicine>> MedicineRepository::watchMedicines(QString clinicId) const
{
    return _database->watchMedicines(std::move(clinicId)).map(&MedicineRepository::toMedicines);
}

LiveQuery<QList<Medicine>> MedicineRepository::watchMedicineSearch(QString clinicId, QString query) const
{
    return _database->watchMedicineSearch(std::move(clinicId), std::move(query))
        .map(&MedicineRepository::toMedicines);
}

LiveQuery<qint64> MedicineRepository::watchLowStockCount(QString clinicId) const
{
    return _database->watchLowStockCount(std::move(clinicId));
}

LiveQuery<QList<Medicine>> MedicineRepository::watchLowStockMedicines(QString clinicId) const
{
    return _database->watchLowStockMedicines(std::move(clinicId)).map(&MedicineRepository::toMedicines);
}

LiveQuery<QList<Medicine>> MedicineRepository::watchTrackedMedicines(QString clinicId, int count) const
{
    return _database->watchTrackedMedicines(std::move(clinicId), count).map(&MedicineRepository::toMedicines);
}

Medicine MedicineRepository::toMedicine(const MedicinesTableData &row)
{
    return local_rows::toRecord(row);
}

QList<Medicine> MedicineRepository::toMedicines(const QList<MedicinesTableData> &rows)
{
    QList<Medicine> medicines;
    medicines.reserve(rows.size());
    for (const MedicinesTableData &row : rows)
        medicines.append(toMedicine(row));
    return medicines;
}

} // namespace tovira
