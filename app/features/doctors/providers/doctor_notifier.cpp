#include "features/doctors/providers/doctor_notifier.h"

#include "repositories/doctor_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QCoro::Task<void> discardResult(QCoro::Task<Doctor> task)
{
    co_await std::move(task);
}

} // namespace

DoctorNotifier::DoctorNotifier(
    std::shared_ptr<DoctorRepository> repository, SignedInProfile profile, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
{
}

QCoro::Task<bool> DoctorNotifier::_run(std::function<QCoro::Task<void>(QString)> operation)
{
    return runClinicOperation<DoctorNotifier, DoctorFormState>(
        this, _profile, u"manage doctors"_s, std::move(operation));
}

QCoro::Task<bool> DoctorNotifier::createDoctor(Doctor doctor)
{
    return _run([repository = _repository, doctor](
                    QString clinicId) { return discardResult(repository->createDoctor(doctor, clinicId)); });
}

QCoro::Task<bool> DoctorNotifier::updateDoctor(Doctor doctor)
{
    return _run([repository = _repository, doctor](
                    QString clinicId) { return discardResult(repository->updateDoctor(doctor, clinicId)); });
}

QCoro::Task<bool> DoctorNotifier::setActive(QString id, bool active)
{
    return _run([repository = _repository, id, active](
                    QString clinicId) { return repository->setActive(id, active, clinicId); });
}

} // namespace tovira
