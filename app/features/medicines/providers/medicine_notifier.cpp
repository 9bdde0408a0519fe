#include "features/medicines/providers/medicine_notifier.h"

#include "repositories/medicine_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QCoro::Task<void> discardResult(QCoro::Task<Medicine> task)
{
    co_await std::move(task);
}

} // namespace

MedicineNotifier::MedicineNotifier(
    std::shared_ptr<MedicineRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<bool> MedicineNotifier::_run(std::function<QCoro::Task<void>(QString)> operation)
{
    return runClinicOperation<MedicineNotifier, MedicineFormState>(
        this, _profile, u"manage medicines"_s, std::move(operation));
}

QCoro::Task<bool> MedicineNotifier::createMedicine(Medicine medicine)
{
    return _run([repository = _repository, medicine](QString clinicId) {
        return discardResult(repository->createMedicine(medicine, clinicId));
    });
}

QCoro::Task<bool> MedicineNotifier::updateMedicine(Medicine medicine)
{
    return _run([repository = _repository, medicine](QString clinicId) {
        return discardResult(repository->updateMedicine(medicine, clinicId));
    });
}

QCoro::Task<bool> MedicineNotifier::setActive(QString id, bool active)
{
    return _run([repository = _repository, id, active](
                    QString clinicId) { return repository->setActive(id, active, clinicId); });
}

} // namespace tovira
