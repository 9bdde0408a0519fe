#pragma once

#include "features/auth/providers/auth_providers.h"
#include "features/lab_reports/providers/lab_report_notifier.h"
#include "platform/providers/list_page.h"
#include "platform/providers/provider_container.h"
#include "repositories/lab_report_repository.h"

#include <QList>

#include <memory>

namespace tovira {

extern const Provider<std::shared_ptr<LabReportRepository>> labReportRepositoryProvider;
/// The current clinic's reports, newest first, with patient names; [] when signed out.
extern const Provider<AsyncValue<QList<LabReport>>> labReportsProvider;
/// The same list read a page at a time, as the lab reports screen scrolls.
extern const Provider<AsyncValue<ListPage<LabReport>>> labReportPagesProvider;
/// One patient's reports of the current clinic, in the order of the full list; [] when signed out.
extern const ProviderFamily<AsyncValue<QList<LabReport>>, QString> patientLabReportsProvider;
extern const Provider<std::shared_ptr<LabReportNotifier>> labReportActionProvider;

/// The sweep that the session starts after a restore, a sign-in or a sign-up: over the
/// current database, not awaited, its failure logged. Installed as `labFileSweepProvider`.
[[nodiscard]] LabFileSweep labReportFileSweep();

} // namespace tovira
