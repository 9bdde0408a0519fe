/*
 * Offers prescriptions and their lines as separate pushes and pulls, so the caller decides the
 * order and keeps the two in step.
 */
#pragma once

#include "models/prescription.h"
#include "models/prescription_item.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes prescriptions and their lines and pulls the new ones.
class PrescriptionService
{
public:
    explicit PrescriptionService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Prescription> pushPrescription(const Prescription &prescription) const;
    // Sends one line per request; a prescription with three lines takes four pushes in all.
    [[nodiscard]] QCoro::Task<PrescriptionItem> pushPrescriptionItem(const PrescriptionItem &item) const;
    [[nodiscard]] QCoro::Task<QList<Prescription>> pullPrescriptionsSince(const DateTime &since) const;
    [[nodiscard]] QCoro::Task<QList<PrescriptionItem>> pullPrescriptionItemsSince(
        const DateTime &since) const;

private:
    // One RemoteTable per backend table, since each is bound to a single table name.
    RemoteTable _prescriptions;
    RemoteTable _items;
};

} // namespace tovira
