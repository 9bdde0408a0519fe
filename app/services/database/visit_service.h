#pragma once

#include "models/visit.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Pushes visits to the backend and pulls the changed ones.
class VisitService
{
public:
    explicit VisitService(SupabaseClient &client);

    [[nodiscard]] QCoro::Task<Visit> pushVisit(const Visit &visit, const QString &createdBy,
        const std::optional<QString> &doctorId, const QString &patientId) const;
    [[nodiscard]] QCoro::Task<QList<Visit>> pullVisitsSince(const DateTime &since) const;

private:
    RemoteTable _visits;
};

} // namespace tovira
