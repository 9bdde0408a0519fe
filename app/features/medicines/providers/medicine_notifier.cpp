/*
 * Sends the catalogue's writes to the medicine repository: each method names the repository
 * operation, moves its record or id into the call, and returns the task whose bool tells the
 * caller how it ended.
 */
#include "features/medicines/providers/medicine_notifier.h"

#include "repositories/medicine_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage medicines"_s;
}

QCoro::Task<bool> MedicineNotifier::createMedicine(Medicine medicine)
{
    return runOnRepository(verb, &MedicineRepository::createMedicine, std::move(medicine));
}

QCoro::Task<bool> MedicineNotifier::updateMedicine(Medicine medicine)
{
    return runOnRepository(verb, &MedicineRepository::updateMedicine, std::move(medicine));
}

QCoro::Task<bool> MedicineNotifier::setActive(QString id, bool active)
{
    return runOnRepository(verb, &MedicineRepository::setActive, std::move(id), active);
}

} // namespace tovira
