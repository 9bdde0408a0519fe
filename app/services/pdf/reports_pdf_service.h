#pragma once

#include "core/utils/date_time.h"
#include "models/reports_summary.h"
#include "services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>

namespace tovira {

/// Builds the printed reports summary of one date range on A4. `now` is the moment of
/// printing: the "Generated" date, also stamped into the document.
class ReportsPdfService
{
public:
    [[nodiscard]] static QByteArray build(
        const QString &clinicName, const ReportsSummary &summary, const DateTime &now);
    /// "reports-summary.pdf".
    [[nodiscard]] static QString documentName();

    /// One figure: the label at the left, the value in bold at the right edge.
    [[nodiscard]] static pdf::NodePtr _statRow(const QString &label, const QString &value);

private:
    [[nodiscard]] static QString _dateFormat(const DateTime &value);
};

} // namespace tovira
