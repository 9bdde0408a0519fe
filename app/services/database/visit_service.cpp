/*
 * Sends single visits to the backend and fetches those changed since a given time, leaving the
 * requests to the table helper.
 */
#include "services/database/visit_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

VisitService::VisitService(SupabaseClient &client)
    : _visits(client, u"visits"_s)
{
}

QCoro::Task<Visit> VisitService::pushVisit(const Visit &visit, const QString &createdBy,
    const std::optional<QString> &doctorId, const QString &patientId) const
{
    return _visits.push<Visit>(visit.toInsertJson({ createdBy, doctorId, patientId }).toJson());
}

QCoro::Task<QList<Visit>> VisitService::pullVisitsSince(const DateTime &since) const
{
    // Filters on the time of the last update, so an old visit edited lately is picked up too.
    return _visits.pullSince<Visit>(u"updated_at"_s, since);
}

} // namespace tovira
