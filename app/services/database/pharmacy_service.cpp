/*
 * Maps dispense calls onto the medicine_dispenses table through one RemoteTable.
 */
#include "services/database/pharmacy_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PharmacyService::PharmacyService(SupabaseClient &client)
    : _dispenses(client, u"medicine_dispenses"_s)
{
}

// An upsert, so repeating a push with the same id merges into the stored row instead of adding a
// second dispense.
QCoro::Task<MedicineDispense> PharmacyService::pushMedicineDispense(
    const MedicineDispense &dispense, const QString &dispensedBy) const
{
    return _dispenses.push<MedicineDispense>(dispense.toInsertJson(dispensedBy).toJson());
}

QCoro::Task<QList<MedicineDispense>> PharmacyService::pullMedicineDispensesSince(const DateTime &since) const
{
    // Selects by created_at, the time a dispense was added.
    return _dispenses.pullSince<MedicineDispense>(u"created_at"_s, since);
}

} // namespace tovira
