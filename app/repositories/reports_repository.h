#pragma once

#include "core/utils/date_time.h"
#include "models/reports_summary.h"
#include "services/database/reports_service.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class AppDatabase;

/// The figures of a range, and whether they were computed on this device.
struct ReportsResult
{
    ReportsSummary summary;
    bool isOffline = false;
};

/// The reports screen's figures: from the backend, or, when that fails in any way, all of
/// them from the local database, marked offline.
class ReportsRepository
{
public:
    ReportsRepository(ReportsService service, std::shared_ptr<AppDatabase> database);

    /// Missing bounds take this local month.
    [[nodiscard]] QCoro::Task<ReportsResult> getSummary(QString clinicId,
        std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt) const;

private:
    ReportsService _service;
    std::shared_ptr<AppDatabase> _database;
};

} // namespace tovira
