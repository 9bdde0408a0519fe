/*
 * Serves prescriptions and their lines from two tables, and both pulls select rows by created_at.
 */
#include "services/database/prescription_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// Both tables share the one client, which must outlive this service.
PrescriptionService::PrescriptionService(SupabaseClient &client)
    : _prescriptions(client, u"prescriptions"_s)
    , _items(client, u"prescription_items"_s)
{
}

// Stores the prescription row only; the lines go out through pushPrescriptionItem, and nothing
// here undoes the prescription if one of them fails.
QCoro::Task<Prescription> PrescriptionService::pushPrescription(const Prescription &prescription) const
{
    return _prescriptions.push<Prescription>(prescription.toInsertJson().toJson());
}

QCoro::Task<PrescriptionItem> PrescriptionService::pushPrescriptionItem(const PrescriptionItem &item) const
{
    return _items.push<PrescriptionItem>(item.toInsertJson().toJson());
}

QCoro::Task<QList<Prescription>> PrescriptionService::pullPrescriptionsSince(const DateTime &since) const
{
    return _prescriptions.pullSince<Prescription>(u"created_at"_s, since);
}

// Independent of the prescription pull: lines are chosen by their own creation time, not by that
// of their prescription.
QCoro::Task<QList<PrescriptionItem>> PrescriptionService::pullPrescriptionItemsSince(
    const DateTime &since) const
{
    return _items.pullSince<PrescriptionItem>(u"created_at"_s, since);
}

} // namespace tovira
