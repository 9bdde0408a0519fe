#pragma once

#include "models/medicine.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes catalogue medicines, switches their active flag and pulls the changed ones.
class MedicineService
{
public:
    explicit MedicineService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Medicine> pushMedicine(const Medicine &medicine) const;
    [[nodiscard]] QCoro::Task<Medicine> updateMedicineActive(const QString &id, bool isActive) const;
    [[nodiscard]] QCoro::Task<QList<Medicine>> pullMedicinesSince(const DateTime &since) const;

private:
    RemoteTable _medicines;
};

} // namespace tovira
