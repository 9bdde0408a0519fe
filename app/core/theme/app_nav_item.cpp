/*
 * Holds the navigation entries in one list, built on the first call and returned by reference to
 * each caller. It does no filtering by role.
 */
#include "core/theme/app_nav_item.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const QList<AppNavItem> &appNavItems()
{
    // The accents cycle through five colours in this order.
    static const QColor blue(0xFF3B82F6u);
    static const QColor green(0xFF22C55Eu);
    static const QColor violet(0xFF6C5CE7u);
    static const QColor cyan(0xFF06B6D4u);
    static const QColor amber(0xFFF59E0Bu);
    // Each row fills path, icon, label and accent in that order. Accents follow position, so the
    // sixth entry starts again at blue, and a row inserted in the middle shifts the cycle for
    // those after it. Restricted paths must be spelled as in RoutePermissions, because canAccess
    // allows a path it does not know.
    static const QList<AppNavItem> items {
        { u"/patients/register"_s, u"person_add_alt"_s, u"New Patient"_s, blue },
        { u"/patients/search"_s, u"search"_s, u"Search Patient"_s, green },
        { u"/medicines"_s, u"medication"_s, u"Medicines"_s, violet },
        { u"/doctors"_s, u"medical_services"_s, u"Doctors"_s, cyan },
        { u"/expenses"_s, u"account_balance_wallet"_s, u"Expenses"_s, amber },
        { u"/pharmacy/dispense"_s, u"local_pharmacy"_s, u"Dispense"_s, blue },
        { u"/appointments"_s, u"calendar_month"_s, u"Appointments"_s, green },
        { u"/lab-reports"_s, u"description"_s, u"Lab Reports"_s, violet },
        { u"/billing"_s, u"receipt_long"_s, u"Billing"_s, cyan },
        { u"/reports"_s, u"analytics"_s, u"Reports"_s, amber },
        { u"/settings"_s, u"settings"_s, u"Settings"_s, blue },
        { u"/notifications"_s, u"notifications_none"_s, u"Notifications"_s, green },
    };
    return items;
}

} // namespace tovira
