/*
 * Tests ProfileCardRows, a model that joins a lab report list, one heading row and a visit list
 * into a single run of rows. The test fills, changes, hides and empties the two source models and
 * compares the joined rows, which rowsOf turns into short strings. A model tester stays attached
 * throughout and aborts the run when the joined model breaks the rules of Qt's item models.
 */
#include "features/lab_reports/providers/lab_report_list_model.h"
#include "features/patients/providers/patient_list_models.h"
#include "features/patients/screens/profile_card_rows.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// The day falls in March 2026 and sets the visit, creation and update times alike.
Visit visit(const QString &id, int day)
{
    const DateTime date = DateTime::fromLocal(QDate(2026, 3, day), QTime(9, 0));
    return Visit({ .id = id, .patientId = u"p1"_s, .visitDate = date, .createdAt = date, .updatedAt = date });
}

LabReport report(const QString &id, const QString &type)
{
    return LabReport({ .id = id, .patientId = u"p1"_s, .reportType = type });
}

/// Each row as "<kind>:<row in its list>:<a role of that list>".
QStringList rowsOf(const ProfileCardRows &rows)
{
    const QHash<int, QByteArray> names = rows.roleNames();
    // Role numbers are looked up by name in the joined model, not taken from the source lists. A
    // name it lacks would give 0, which is Qt::DisplayRole.
    const int reportType = names.key("reportType");
    const int visitId = names.key("visitId");
    QStringList lines;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex index = rows.index(row);
        const int kind = index.data(ProfileCardRows::KindRole).toInt();
        const QString source = index.data(ProfileCardRows::SourceRowRole).toString();
        if (kind == ProfileCardRows::LabReportCard)
            lines.append(u"lab:"_s + source + u':' + index.data(reportType).toString());
        else if (kind == ProfileCardRows::VisitCard)
            lines.append(u"visit:"_s + source + u':' + index.data(visitId).toString());
        else
            lines.append(u"heading"_s);
    }
    return lines;
}

TEST(ProfileCardRows, ListsTilesHeadingAndVisitsAndFollowsEveryChangeOfEitherList)
{
    // Both lists are declared before the joined model that is given pointers to them, so they are
    // destroyed after it.
    LabReportListModel reports;
    VisitListModel visits;
    ProfileCardRows rows(&reports, &visits);
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The heading is there even when both lists are empty.
    EXPECT_EQ(rowsOf(rows), QStringList { u"heading"_s });

    reports.setRows({ report(u"r1"_s, u"CBC"_s), report(u"r2"_s, u"X-ray"_s) });
    visits.setRows({ visit(u"v3"_s, 12), visit(u"v2"_s, 8), visit(u"v1"_s, 5) });
    EXPECT_EQ(rowsOf(rows),
        QStringList({ u"lab:0:CBC"_s, u"lab:1:X-ray"_s, u"heading"_s, u"visit:0:v3"_s, u"visit:1:v2"_s,
            u"visit:2:v1"_s }));
    // A role both lists name is one role that answers for each.
    const int id = rows.roleNames().key("id");
    EXPECT_EQ(rows.index(0).data(id).toString(), u"r1"_s);
    // Two reports and the heading come first, so row 3 is the first visit.
    EXPECT_EQ(rows.index(3).data(id).toString(), u"v3"_s);

    // Inserted, removed, moved and changed rows of one list shift the other's.
    reports.setRows({ report(u"r0"_s, u"Urine"_s), report(u"r2"_s, u"X-ray (chest)"_s) });
    // Against v3, v2, v1 this removes v2, inserts v4 and swaps the other two; above, r1 gave way
    // to r0 and r2 kept its place with a new title. The days 5, 20, 12 are in no order, so the
    // rows must follow the list and not the dates.
    visits.setRows({ visit(u"v1"_s, 5), visit(u"v4"_s, 20), visit(u"v3"_s, 12) });
    EXPECT_EQ(rowsOf(rows),
        QStringList({ u"lab:0:Urine"_s, u"lab:1:X-ray (chest)"_s, u"heading"_s, u"visit:0:v1"_s,
            u"visit:1:v4"_s, u"visit:2:v3"_s }));

    // A failed list hides its rows and shows them again once it loads.
    rows.setLabReportsShown(false);
    EXPECT_EQ(rowsOf(rows), QStringList({ u"heading"_s, u"visit:0:v1"_s, u"visit:1:v4"_s, u"visit:2:v3"_s }));
    // Replaced while hidden: no lab row may appear now, and r5 must be the one that shows once the
    // list is shown again.
    reports.setRows({ report(u"r5"_s, u"Lipids"_s) });
    rows.setVisitsShown(false);
    EXPECT_EQ(rowsOf(rows), QStringList { u"heading"_s });
    rows.setLabReportsShown(true);
    rows.setVisitsShown(true);
    EXPECT_EQ(rowsOf(rows),
        QStringList({ u"lab:0:Lipids"_s, u"heading"_s, u"visit:0:v1"_s, u"visit:1:v4"_s, u"visit:2:v3"_s }));

    reports.setRows({});
    visits.setRows({});
    EXPECT_EQ(rowsOf(rows), QStringList { u"heading"_s });
}

} // namespace
} // namespace tovira
