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

/// A list's file being opened: the signed address is asked of the backend, and the row's
/// "View file" shows that it waits. One at a time.
class LabFileOpening : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the pages that list lab reports.")
    /// The row whose file is being opened; -1 when none.
    Q_PROPERTY(int row READ row NOTIFY rowChanged)

public:
    using QObject::QObject;

    [[nodiscard]] int row() const { return _row; }
    void open(QPointer<ProviderContainer> container, const LabReport &report, int row);

Q_SIGNALS:
    void rowChanged();

private:
    QCoro::Task<void> _open(QPointer<ProviderContainer> container, LabReport report);
    void _setRow(int row);

    int _row = -1;
};

/// The lab reports page: the clinic's reports with their patients, newest first.
// The base is named with its namespace, so that the QML type registry links the two.
class LabReportsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    // Typed by the list base, whose loading and failure QML reads.
    Q_PROPERTY(tovira::RecordListModel *reports READ reportsList CONSTANT)
    Q_PROPERTY(tovira::LabFileOpening *fileOpening READ fileOpening CONSTANT)

public:
    explicit LabReportsView(QObject *parent = nullptr);

    [[nodiscard]] LabReportListModel *reports() { return &_reports; }
    [[nodiscard]] RecordListModel *reportsList() { return &_reports; }
    [[nodiscard]] LabFileOpening *fileOpening() { return &_fileOpening; }

    Q_INVOKABLE void openFile(int row);
    /// Builds the list anew (pull to refresh).
    Q_INVOKABLE void reload();

Q_SIGNALS:

private:
    void bindContainer(ProviderContainer *container) override;
    void _bind();

    LabReportListModel _reports;
    LabFileOpening _fileOpening;
};

} // namespace tovira
