/*
 * Binds the paged lab report list to the page and opens a report's stored file. A tap goes from
 * openFile through LabFileOpening, which marks the row as waiting, to openLabReportFile, which
 * asks for a signed address and launches it. The container and the opener are held by QPointer,
 * because either can be destroyed during the wait.
 */
#include "features/lab_reports/screens/lab_reports_view.h"

#include "core/theme/snack_bar_queue.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"
#include "platform/ui/platform_ui_providers.h"
#include "platform/ui/url_launcher.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

// Both parameters are taken by value, so the coroutine keeps its own copies while it waits.
QCoro::Task<void> openLabReportFile(QPointer<ProviderContainer> container, LabReport report)
{
    const QString path = report->filePath.value_or(QString());
    if (path.isEmpty() || !container)
        co_return;
    auto signing = container->read(labReportActionProvider)->getSignedUrl(path);
    const std::optional<QUrl> address = co_await std::move(signing);
    if (!container)
        co_return;
    // The launcher is tried only when there is an address; a missing one and a failed launch both
    // fall through to the message.
    if (address && serviceIn(container.data(), urlLauncherProvider).openUrl(*address))
        co_return;
    serviceIn(container.data(), snackBarProvider).show(u"Could not open the file."_s);
}

void LabFileOpening::open(QPointer<ProviderContainer> container, const LabReport &report, int row)
{
    // The row doubles as the lock: while it is 0 or more, further requests are dropped, not
    // queued.
    if (_row >= 0 || !report->filePath || report->filePath->isEmpty())
        return;
    _setRow(row);
    auto opening = _open(std::move(container), report);
    Q_UNUSED(opening)
}

QCoro::Task<void> LabFileOpening::_open(QPointer<ProviderContainer> container, LabReport report)
{
    QPointer<LabFileOpening> self(this);
    co_await openLabReportFile(std::move(container), std::move(report));
    // Reset whether or not the file opened, or the next request would be refused.
    if (self)
        self->_setRow(-1);
}

void LabFileOpening::_setRow(int row)
{
    if (_row == row)
        return;
    _row = row;
    Q_EMIT rowChanged();
}

LabReportsView::LabReportsView(QObject *parent)
    : ContainerBound(parent)
{
}

void LabReportsView::bindContainer(ProviderContainer *container)
{
    if (container)
        bindListModel(*container, labReportPagesProvider, &_reports);
}

void LabReportsView::_bind()
{
    if (container())
        bindListModel(*container(), labReportPagesProvider, &_reports);
}

void LabReportsView::openFile(int row)
{
    // A row without a record is ignored.
    if (const LabReport *report = _reports.recordAtRow(row))
        _fileOpening.open(container(), *report, row);
}

void LabReportsView::reload()
{
    if (container())
        container()->invalidate(labReportPagesProvider);
}

} // namespace tovira
