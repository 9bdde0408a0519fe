/*
 * Sets the figures of a ReportsSummary one under another on an A4 page and gives the column to
 * PdfDocumentWriter. The figures are taken from the summary as they are, except for the net amount
 * and the last day of the range, which are worked out here.
 */
#include "services/pdf/reports_pdf_service.h"

#include "core/utils/format_pkr.h"
#include "services/pdf/document_style.h"
#include "services/pdf/pdf_document_writer.h"

using namespace Qt::Literals::StringLiterals;
using namespace tovira::pdf;

namespace tovira {

QString ReportsPdfService::_dateFormat(const DateTime &value)
{
    return formatDate(value, u"dd MMM yyyy"_s);
}

QString ReportsPdfService::documentName()
{
    return u"reports-summary.pdf"_s;
}

// The 4 pt above and below belong to the row, so two rows in sequence stand 8 pt apart and callers
// add no gaps between them.
NodePtr ReportsPdfService::_statRow(const QString &label, const QString &value)
{
    return column(
        { gap(4), row({ text(label, plain(11)), text(value, bold(11)) }, Spread::SpaceBetween), gap(4) });
}

QByteArray ReportsPdfService::build(
    const QString &clinicName, const ReportsSummary &summary, const DateTime &now)
{
    // The end is exclusive: the range shows the day before it. Stepping back one calendar day
    // rather than 24 hours keeps that day right across a daylight-saving change.
    const QString range = _dateFormat(summary.start()) + u" – "_s
        + formatDay(summary.end().date().addDays(-1), u"dd MMM yyyy"_s);

    // Net is revenue less expenses and goes to formatPkr with its sign, so it is negative when
    // more was spent than earned.
    std::vector<NodePtr> page {
        text(clinicName, bold(20)),
        gap(4),
        text(u"Reports Summary"_s, grey(12)),
        gap(2),
        text(range, grey(10)),
        gap(20),
        divider(),
        gap(16),
        _statRow(u"New Patients"_s, QString::number(summary.newPatients())),
        _statRow(u"Total Patients"_s, QString::number(summary.totalPatients())),
        _statRow(u"Prescriptions Issued"_s, QString::number(summary.prescriptionsIssued())),
        _statRow(u"Visits"_s, QString::number(summary.visits())),
        _statRow(u"Appointments"_s, QString::number(summary.appointments())),
        _statRow(u"Revenue"_s, formatPkr(summary.revenue())),
        _statRow(u"Expenses"_s, formatPkr(summary.totalExpenses())),
        _statRow(u"Net"_s, formatPkr(summary.revenue() - summary.totalExpenses())),
        _statRow(u"Doctors (active/total)"_s,
            QString::number(summary.activeDoctors()) + u" / "_s + QString::number(summary.totalDoctors())),
    };
    // Without categories the heading is left out along with the rows.
    if (!summary.expensesByCategory().isEmpty()) {
        page.insert(page.end(), { gap(20), text(u"Expenses by Category"_s, bold(13)), gap(8) });
        for (const auto &[category, amount] : summary.expensesByCategory())
            page.push_back(_statRow(category, formatPkr(amount)));
    }
    // The footer shows the same moment that is passed to the writer below, so the printed date and
    // the document's own time come from one value.
    page.insert(page.end(), { gap(24), text(u"Generated "_s + _dateFormat(now), { 9, false, footerGrey }) });

    return PdfDocumentWriter::writeA4(column(std::move(page), Align::Start, true), now.toQDateTime());
}

} // namespace tovira
