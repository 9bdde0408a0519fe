#pragma once

#include "features/lab_reports/providers/lab_report_list_model.h"
#include "models/lab_report.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// Opens a lab report's stored file through a signed address; without a file it does nothing,
/// and an address that is missing or cannot be opened says "Could not open the file.".
QCoro::Task<void> openLabReportFile(QPointer<ProviderContainer> container, LabReport report);

/// The lab reports page: the clinic's reports with their patients, newest first.
// The base is named with its namespace, so that the QML type registry links the two.
class LabReportsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    // Typed by the list base, whose loading and failure QML reads.
    Q_PROPERTY(tovira::RecordListModel *reports READ reportsList CONSTANT)

public:
    explicit LabReportsView(QObject *parent = nullptr);

    [[nodiscard]] LabReportListModel *reports() { return &_reports; }
    [[nodiscard]] RecordListModel *reportsList() { return &_reports; }

    Q_INVOKABLE void openFile(int row);
    /// Builds the list anew (pull to refresh).
    Q_INVOKABLE void reload();

Q_SIGNALS:

private:
    void bindContainer(ProviderContainer *container) override;
    void _bind();

    LabReportListModel _reports;
};

} // namespace tovira
