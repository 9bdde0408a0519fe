/*
 * Sends one dispensing or a whole list to the repository through the inherited run(), which
 * supplies the clinic id and shares one verb between both.
 */
#include "features/pharmacy/providers/dispense_notifier.h"

#include "repositories/pharmacy_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {
const QString verb = u"dispense medicine"_s;
}

QCoro::Task<bool> DispenseNotifier::dispense(MedicineDispense dispense)
{
    // The captures are copies, because this function's own parameter is gone once the task has
    // been returned.
    return run(verb, [repository = _repository, dispense](QString clinicId) {
        return repository->dispenseMedicine(dispense, clinicId);
    });
}

QCoro::Task<bool> DispenseNotifier::dispenseBatch(QList<MedicineDispense> dispenses)
{
    return run(verb, [repository = _repository, dispenses](QString clinicId) {
        return repository->dispenseMany(dispenses, clinicId);
    });
}

} // namespace tovira
