/*
 * Offers a push and a pull of medicine dispenses as tasks over one RemoteTable.
 */
#pragma once

#include "models/medicine_dispense.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes medicine dispenses and pulls the new ones.
class PharmacyService
{
public:
    explicit PharmacyService(SupabaseClient &client);

    // The result is the stored row; a failed request or conversion throws an AppException when the
    // task is awaited.
    [[nodiscard]] QCoro::Task<MedicineDispense> pushMedicineDispense(
        const MedicineDispense &dispense, const QString &dispensedBy) const;
    [[nodiscard]] QCoro::Task<QList<MedicineDispense>> pullMedicineDispensesSince(
        const DateTime &since) const;

private:
    RemoteTable _dispenses;
};

} // namespace tovira
