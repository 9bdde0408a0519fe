/*
 * Serves lab report rows straight from the records. data() picks the value for a role, including
 * two texts composed on the spot, and roleNames() gives the names by which QML reaches those
 * roles.
 */
#include "features/lab_reports/providers/lab_report_list_model.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QVariant LabReportListModel::data(const QModelIndex &index, int role) const
{
    const LabReport *report = recordAt(index);
    if (!report)
        return {};
    const LabReport::Fields &f = report->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case PatientIdRole:
        return f.patientId;
    case PatientNameRole:
        return f.patientName;
    // Views that ask for the standard display role get the report type.
    case Qt::DisplayRole:
    case ReportTypeRole:
        return f.reportType;
    case StatusRole:
        return f.status;
    case SummaryRole:
        // A missing summary goes out as an empty string, so QML receives text.
        return f.summary.value_or(QString());
    case FileNameRole:
        return f.fileName.value_or(QString());
    case FilePathRole:
        return f.filePath.value_or(QString());
    case HasFileRole:
        return report->hasFile();
    case CreatedAtRole:
        return f.createdAt.toQDateTime();
    case TitleRole:
        // The explicit QString makes the concatenation a finished string that QVariant can hold,
        // even when Qt's string builder is enabled.
        return QString(f.reportType + u" • "_s + f.patientName);
    case SummaryTextRole: {
        // Unlike SummaryRole, this replaces both a missing and an empty summary with a
        // placeholder.
        const QString summary = f.summary.value_or(QString());
        return summary.isEmpty() ? u"No summary available"_s : summary;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LabReportListModel::roleNames() const
{
    // A role added to data() also needs an entry here before a delegate can use it by name.
    return { { IdRole, "id" }, { PatientIdRole, "patientId" }, { PatientNameRole, "patientName" },
        { ReportTypeRole, "reportType" }, { StatusRole, "status" }, { SummaryRole, "summary" },
        { FileNameRole, "fileName" }, { FilePathRole, "filePath" }, { HasFileRole, "hasFile" },
        { CreatedAtRole, "createdAt" }, { TitleRole, "title" }, { SummaryTextRole, "summaryText" } };
}

} // namespace tovira
