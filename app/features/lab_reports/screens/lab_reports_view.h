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
class LabReportsView : public ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::LabReportListModel *reports READ reports CONSTANT)

public:
    explicit LabReportsView(QObject *parent = nullptr);

    [[nodiscard]] LabReportListModel *reports() { return &_reports; }

    /// "<reportType> • <patientName>".
    [[nodiscard]] Q_INVOKABLE QString titleAt(int row) const;
    /// The summary, or "No summary available".
    [[nodiscard]] Q_INVOKABLE QString summaryAt(int row) const;
    Q_INVOKABLE void openFile(int row);
    /// Builds the list anew (pull to refresh).
    Q_INVOKABLE void reload();

Q_SIGNALS:

private:
    void bindContainer(ProviderContainer *container) override;
    [[nodiscard]] const LabReport *_at(int row) const;
    void _bind();

    LabReportListModel _reports;
};

} // namespace tovira
