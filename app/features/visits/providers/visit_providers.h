#pragma once

#include "features/visits/providers/visit_creation_notifier.h"
#include "platform/providers/provider_container.h"
#include "repositories/visit_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<VisitRepository>> visitRepositoryProvider;
extern const Provider<std::shared_ptr<VisitCreationNotifier>> visitCreationProvider;
/// One patient's visits in the current clinic, newest first; [] when signed out.
extern const ProviderFamily<AsyncValue<QList<Visit>>, QString> patientVisitsProvider;
/// The current clinic's visits of today; 0 when signed out.
extern const Provider<AsyncValue<qint64>> todayVisitsCountProvider;
/// Visits of the last 30 days per type; empty when signed out.
extern const Provider<AsyncValue<OrderedCounts>> visitTypeCountsProvider;
/// Follow-ups from 30 days before today's midnight to 30 days after it, fixed when built.
extern const Provider<AsyncValue<QList<FollowUpWithPatient>>> upcomingFollowUpsProvider;

/// The follow-up window around a day: its local midnight less and plus 30 days of 24 hours.
[[nodiscard]] std::pair<DateTime, DateTime> followUpWindow(QDate today);

} // namespace tovira
