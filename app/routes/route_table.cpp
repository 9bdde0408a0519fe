/*
 * Finds the page for a location by comparing its path, segment by segment, with an ordered list of
 * patterns. A match records the position in that list, the concrete path and the parameters, and
 * route() later looks the definition up by that position. The list is built once and never
 * changes, so positions and references into it stay valid.
 */
#include "routes/route_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

std::optional<QVariantMap> matchPattern(QStringView pattern, QStringView path)
{
    // Empty parts are kept, so "/patients/7/edit" gives "", "patients", "7" and "edit". A trailing
    // slash adds an empty segment and makes the counts differ.
    const auto patternSegments = pattern.split(u'/');
    const auto pathSegments = path.split(u'/');
    if (patternSegments.size() != pathSegments.size())
        return std::nullopt;
    QVariantMap params;
    for (qsizetype i = 0; i < patternSegments.size(); ++i) {
        const QStringView expected = patternSegments.at(i);
        const QStringView actual = pathSegments.at(i);
        if (expected.startsWith(u':')) {
            if (actual.isEmpty())
                return std::nullopt;
            // The colon is dropped from the name: ":id" against "7" stores "7" under "id". The
            // text is stored as it stands in the path, with no percent-decoding.
            params.insert(expected.mid(1).toString(), actual.toString());
        } else if (expected != actual) {
            return std::nullopt;
        }
    }
    return params;
}

} // namespace

const RouteDefinition &RouteMatch::route() const
{
    // Needs a valid index; a default RouteMatch holds -1 and must not be asked for its route.
    return RouteTable::routes().at(routeIndex);
}

const QList<RouteDefinition> &RouteTable::routes()
{
    // Order matters: "/patients/register" and "/patients/search" must stay above "/patients/:id",
    // which would otherwise take "register" as a patient's id.
    static const QList<RouteDefinition> table {
        { u"/login"_s, u"LoginScreen"_s, false, PageInput::none, u"Sign In"_s },
        { u"/signup"_s, u"SignupScreen"_s, false, PageInput::none, u"Sign Up"_s },
        { u"/dashboard"_s, u"DashboardScreen"_s, true, PageInput::none, u"Dashboard"_s },
        { u"/patients/register"_s, u"RegistrationScreen"_s, true, PageInput::none, u"New Patient"_s },
        { u"/patients/search"_s, u"SearchScreen"_s, true, PageInput::none, u"Search Patient"_s },
        { u"/medicines"_s, u"MedicineManagementScreen"_s, true, PageInput::none, u"Medicines"_s },
        { u"/doctors"_s, u"DoctorsScreen"_s, true, PageInput::none, u"Doctors"_s },
        { u"/expenses"_s, u"ExpensesScreen"_s, true, PageInput::none, u"Expenses"_s },
        { u"/pharmacy/dispense"_s, u"PharmacyDispenseScreen"_s, true, PageInput::none, u"Dispense"_s },
        { u"/appointments"_s, u"AppointmentsScreen"_s, true, PageInput::none, u"Appointments"_s },
        { u"/lab-reports"_s, u"LabReportsScreen"_s, true, PageInput::none, u"Lab Reports"_s },
        { u"/billing"_s, u"BillingScreen"_s, true, PageInput::none, u"Billing"_s },
        { u"/reports"_s, u"ReportsScreen"_s, true, PageInput::none, u"Reports"_s },
        { u"/settings"_s, u"SettingsScreen"_s, true, PageInput::none, u"Settings"_s },
        { u"/notifications"_s, u"NotificationsScreen"_s, true, PageInput::none, u"Notifications"_s },
        { u"/patients/:id"_s, u"PatientProfileScreen"_s, true, PageInput::patient, u"Patient Profile"_s },
        { u"/patients/:id/edit"_s, u"PatientEditScreen"_s, true, PageInput::patient, u"Edit Patient"_s },
        { u"/patients/:id/history"_s, u"PatientHistoryScreen"_s, true, PageInput::patient,
            u"Patient History"_s },
        { u"/patients/:id/new-visit"_s, u"NewVisitScreen"_s, true, PageInput::patient, u"New Visit"_s },
        { u"/patients/:id/prescription"_s, u"PrescriptionBuilderScreen"_s, true, PageInput::patientAndVisit,
            u"Prescription"_s },
    };
    return table;
}

QStringView RouteTable::pathOf(QStringView location)
{
    // Stops at whichever mark comes first, so "/patients/7?tab=1#top" gives "/patients/7". The
    // result is a view into the argument and must not outlive its text.
    for (qsizetype i = 0; i < location.size(); ++i) {
        if (location.at(i) == u'?' || location.at(i) == u'#')
            return location.first(i);
    }
    return location;
}

std::optional<RouteMatch> RouteTable::match(QStringView location)
{
    const QStringView path = pathOf(location);
    const auto &table = routes();
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The path is copied into the match, which therefore does not depend on the caller's
        // string.
        if (auto params = matchPattern(table.at(i).path, path))
            return RouteMatch { static_cast<int>(i), path.toString(), std::move(*params) };
    }
    return std::nullopt;
}

} // namespace tovira
