#pragma once

#include "core/utils/date_time.h"
#include "models/visit.h"
#include "services/local_db/query_records.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/tables/visits_table.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace tovira {

class AppDatabase;

/// Records consultations local first and lists a patient's visits and the clinic's follow-ups.
class VisitRepository
{
public:
    explicit VisitRepository(std::shared_ptr<AppDatabase> database);

    /// Stores the visit as pending "insert"; its doctor is also recorded as its creator.
    QCoro::Task<Visit> createVisit(Visit visit, QString clinicId);
    /// Newest visit date first.
    [[nodiscard]] LiveQuery<QList<Visit>> watchVisitsForPatient(QString patientId, QString clinicId) const;
    /// Visits dated at or after today's local midnight.
    QCoro::Task<qint64> getTodayVisitsCount(QString clinicId);
    /// Visits of the last 30 days per type, "Unspecified" for none.
    QCoro::Task<OrderedCounts> getVisitTypeCounts(QString clinicId);
    /// Follow-ups dated within [from, to], earliest first, each with its patient's name.
    [[nodiscard]] LiveQuery<QList<FollowUpWithPatient>> watchUpcomingFollowUps(
        QString clinicId, DateTime from, DateTime to) const;

    [[nodiscard]] static Visit toVisit(const VisitsTableData &row);

private:
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
