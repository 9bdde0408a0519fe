#pragma once

#include "core/utils/date_time.h"
#include "platform/providers/provider_container.h"
#include "repositories/reports_repository.h"

#include <memory>
#include <optional>
#include <utility>

namespace tovira {

/// A start (included) and an end (excluded); none for this local month.
using ReportsRange = std::optional<std::pair<DateTime, DateTime>>;

extern const Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;
/// The figures of a range; signed out, the empty summary of this month, marked offline.
extern const ProviderFamily<AsyncValue<ReportsResult>, ReportsRange> reportsSummaryProvider;

} // namespace tovira
