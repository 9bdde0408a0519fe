/*
 * Flattens a reports result into a string-keyed map that QML can read by name, with the category
 * pairs turned into a list of small maps.
 */
#include "features/reports/providers/reports_summary_value.h"

#include <QVariantList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QVariantMap reportsResultValue(const ReportsResult &result)
{
    const ReportsSummary::Fields &f = result.summary.fields();
    // A list keeps the summary's order; a QVariantMap keyed by category would sort the entries by
    // name.
    QVariantList categories;
    categories.reserve(f.expensesByCategory.size());
    for (const auto &[category, amount] : f.expensesByCategory)
        categories.append(QVariantMap { { u"category"_s, category }, { u"amount"_s, amount } });
    // QML looks these keys up at run time, so renaming one yields undefined there instead of a
    // build error.
    return {
        { u"start"_s, f.start.toQDateTime() },
        { u"end"_s, f.end.toQDateTime() },
        { u"newPatients"_s, f.newPatients },
        { u"totalPatients"_s, f.totalPatients },
        { u"prescriptionsIssued"_s, f.prescriptionsIssued },
        { u"visits"_s, f.visits },
        { u"revenue"_s, f.revenue },
        { u"appointments"_s, f.appointments },
        { u"totalDoctors"_s, f.totalDoctors },
        { u"activeDoctors"_s, f.activeDoctors },
        { u"totalExpenses"_s, f.totalExpenses },
        { u"expensesByCategory"_s, categories },
        { u"isOffline"_s, result.isOffline },
    };
}

} // namespace tovira
