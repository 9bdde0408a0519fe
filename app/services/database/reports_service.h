#pragma once

#include "core/utils/date_time.h"
#include "models/reports_summary.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>

namespace tovira {

class Clock;
class SupabaseClient;

/// The reports screen's figures of one date range, read from the backend's tables. Every
/// read is paged until the backend has no more rows, so the figures stay exact behind the
/// backend's per-answer row limit.
class ReportsService
{
public:
    /// Rows asked for per page; a backend that caps answers lower is paged all the same.
    static constexpr qint64 pageSize = 1000;

    /// Missing bounds are taken from `clock`.
    ReportsService(SupabaseClient &client, const Clock &clock);

    /// The figures of [start, end); missing bounds take this local month.
    [[nodiscard]] QCoro::Task<ReportsSummary> getSummary(
        std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt) const;

    /// The first day of the month of `now` at 00:00 local time, and the first of the next.
    [[nodiscard]] static std::pair<DateTime, DateTime> monthOf(const DateTime &now);
    /// The month of `now` with every figure 0 and no categories.
    [[nodiscard]] static ReportsSummary emptySummary(const DateTime &now);

private:
    SupabaseClient *_client;
    const Clock *_clock;
};

} // namespace tovira
