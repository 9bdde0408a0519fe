#include "features/medicines/providers/medicine_notifier.h"

#include "repositories/medicine_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"manage medicines"_s;
}

QCoro::Task<bool> MedicineNotifier::createMedicine(Medicine medicine)
{
    return run(verb, [repository = _repository, medicine](QString clinicId) {
        return discardResult(repository->createMedicine(medicine, clinicId));
    });
}

QCoro::Task<bool> MedicineNotifier::updateMedicine(Medicine medicine)
{
    return run(verb, [repository = _repository, medicine](QString clinicId) {
        return discardResult(repository->updateMedicine(medicine, clinicId));
    });
}

QCoro::Task<bool> MedicineNotifier::setActive(QString id, bool active)
{
    return run(verb, [repository = _repository, id, active](QString clinicId) {
        return repository->setActive(id, active, clinicId);
    });
}

} // namespace tovira
