#pragma once

#include "models/lab_report.h"
#include "platform/providers/paged_record_list_model.h"

namespace tovira {

/// Lab reports with their patients' names, newest first; `title` is "<reportType> • <patientName>"
/// and `summaryText` the summary or "No summary available".
class LabReportListModel : public PagedRecordListModelOf<LabReport>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the lab report screens.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        PatientIdRole,
        PatientNameRole,
        ReportTypeRole,
        StatusRole,
        SummaryRole,
        FileNameRole,
        FilePathRole,
        HasFileRole,
        CreatedAtRole,
        TitleRole,
        SummaryTextRole
    };
    Q_ENUM(Roles)

    using PagedRecordListModelOf::PagedRecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

} // namespace tovira
