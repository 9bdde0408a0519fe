/*
 * Builds the reports summary PDF from fixed figures and reads its text and positions back. Both
 * tests go through the same two helpers, one filling the summary for March 2025 and one rendering
 * it with a fixed generation time. They differ just in the expense categories passed in, which
 * decide whether the category section appears. The local time zone is shared static state, set
 * before each test and restored after it.
 */
#include "pdf_reader.h"

#include "core/utils/local_time_zone.h"
#include "services/pdf/reports_pdf_service.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::PdfReader;

namespace {

const QString clinic = u"Shifa Care Clinic"_s;

class ReportsPdf : public ::testing::Test
{
protected:
    // A zone whose clocks go forward on 30 March 2025, inside the range below.
    void SetUp() override { LocalTimeZone::setForTesting(QTimeZone("Europe/Berlin")); }
    // Without the reset, later tests in the same process would go on using the Berlin zone.
    void TearDown() override { LocalTimeZone::reset(); }

    // The range ends at local midnight on 1 April, which is exclusive: the page must show 31 Mar
    // 2025 as the last day. With the clock change this March lasts 743 hours and not 744, so day
    // arithmetic based on fixed 24-hour steps could go astray.
    static ReportsSummary march(ReportsSummary::CategoryTotals categories)
    {
        ReportsSummary::Fields fields;
        fields.start = DateTime::localMidnight(QDate(2025, 3, 1));
        fields.end = DateTime::localMidnight(QDate(2025, 4, 1));
        fields.newPatients = 12;
        fields.totalPatients = 340;
        fields.prescriptionsIssued = 45;
        fields.visits = 61;
        fields.revenue = 50000;
        fields.appointments = 70;
        fields.totalDoctors = 5;
        fields.activeDoctors = 3;
        // The total is set apart from the categories and stays 65000 even when none are given. Net
        // is not a field here; the page derives it as 50000 - 65000 = -15000.
        fields.totalExpenses = 65000;
        fields.expensesByCategory = std::move(categories);
        return ReportsSummary(std::move(fields));
    }

    static PdfReader build(const ReportsSummary &summary)
    {
        return PdfReader(
            ReportsPdfService::build(clinic, summary, DateTime::fromLocal(QDate(2025, 4, 2), QTime(18, 45))));
    }
};

TEST_F(ReportsPdf, SummaryShowsRangeFiguresInOrderAndCategories)
{
    const PdfReader pdf = build(march({ { u"Rent"_s, 60000 }, { u"Utilities"_s, 5000 } }));

    ASSERT_EQ(pdf.pageCount(), 1);
    // A4 in whole points.
    EXPECT_EQ(pdf.pageSize(0).toSize(), QSize(595, 842));
    EXPECT_TRUE(pdf.text(0).startsWith(u"Shifa Care Clinic Reports Summary 01 Mar 2025 – 31 Mar 2025"_s))
        << pdf.text(0).toStdString();
    // Rows in the order they must stand from top to bottom. An empty value marks a line that
    // consists of its label alone.
    const std::pair<QString, QString> rows[] = {
        { u"New Patients"_s, u"12"_s },
        { u"Total Patients"_s, u"340"_s },
        { u"Prescriptions Issued"_s, u"45"_s },
        { u"Visits"_s, u"61"_s },
        { u"Appointments"_s, u"70"_s },
        { u"Revenue"_s, u"Rs 50,000"_s },
        { u"Expenses"_s, u"Rs 65,000"_s },
        { u"Net"_s, u"Rs -15,000"_s },
        { u"Doctors (active/total)"_s, u"3 / 5"_s },
        { u"Expenses by Category"_s, QString() },
        { u"Rent"_s, u"Rs 60,000"_s },
        { u"Utilities"_s, u"Rs 5,000"_s },
        { u"Generated 02 Apr 2025"_s, QString() },
    };
    // Takes its argument by value, since remove changes the string in place.
    const auto unspaced = [](QString text) { return text.remove(u' '); };
    qreal previous = 0;
    for (const auto &[label, value] : rows) {
        SCOPED_TRACE(label.toStdString());
        const QRectF box = pdf.find(0, label);
        // An empty box means that the label was not found, and the position checks below would
        // then mean nothing.
        ASSERT_FALSE(box.isEmpty());
        // pdftotext may join "3 / 5" into one word; the line's content is what counts.
        EXPECT_EQ(unspaced(pdf.lineOf(0, label)), unspaced(label + value));
        // Each label must start strictly lower than the one before it, which proves the order and
        // also that no two rows share a line.
        EXPECT_GT(box.top(), previous);
        previous = box.top();
    }
    // Values stand at the right margin.
    EXPECT_NEAR(pdf.find(0, u"Rs -15,000"_s).right(), 595 - 32, 1.5);
}

TEST_F(ReportsPdf, NoExpensesLeaveOutTheCategoryHeading)
{
    // Total expenses are still 65000 here, so the heading depends on the category list and not on
    // the total.
    const QString text = build(march({})).text(0);
    EXPECT_FALSE(text.contains(u"Expenses by Category"_s));
    // The closing line must still be there, which shows that leaving out the section does not cut
    // the page short.
    EXPECT_TRUE(text.contains(u"Generated 02 Apr 2025"_s)) << text.toStdString();
    EXPECT_EQ(ReportsPdfService::documentName(), u"reports-summary.pdf"_s);
}

} // namespace
