/*
 * Maps medicine calls onto the medicines table; RemoteTable sends the bodies built here and
 * converts the stored rows.
 */
#include "services/database/medicine_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

MedicineService::MedicineService(SupabaseClient &client)
    : _medicines(client, u"medicines"_s)
{
}

// Answers the row as the backend stored it, which can differ from the argument in columns the
// server fills.
QCoro::Task<Medicine> MedicineService::pushMedicine(const Medicine &medicine) const
{
    return _medicines.push<Medicine>(medicine.toInsertJson().toJson());
}

QCoro::Task<Medicine> MedicineService::updateMedicineActive(const QString &id, bool isActive) const
{
    // A one-column body, so switching the flag cannot overwrite the medicine's other values.
    return _medicines.change<Medicine>(id, JsonObjectBuilder().add(u"is_active"_s, isActive).toJson());
}

QCoro::Task<QList<Medicine>> MedicineService::pullMedicinesSince(const DateTime &since) const
{
    return _medicines.pullSince<Medicine>(u"updated_at"_s, since);
}

} // namespace tovira
