/*
 * Pins the theme's lookup values: chip colours and labels by status, helper colours by brightness,
 * the light and dark theme records, and the navigation entries in their order. The expected values
 * are literal tables, so a deliberate change to a colour, label or position has to be made here as
 * well.
 */
#include "core/theme/app_nav_item.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_chip_style.h"

#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(StatusChipStyle, ColourAndLabelByStatus)
{
    // The literals read 0xAARRGGBB. QColor drops the alpha byte when built from such a number and
    // makes the colour opaque.
    const QColor blue(0xFF2563EBu), amber(0xFFF59E0Bu), green(0xFF22C55Eu), grey(0xFF94A3B8u),
        red(0xFFEF4444u);
    struct Case
    {
        QString status;
        QColor colour;
        QString label;
    };
    // The colour lookup ignores case, while the label only raises the first letter of a word and
    // keeps the rest: "pAiD" is green and reads "PAiD". An underscore becomes a space and starts a
    // new word, one for one, so "low__stock" keeps two spaces and, matching no known status, falls
    // back to grey. A space already in the status starts no new word: "on hold" reads "On hold".
    const Case cases[] = {
        { u"scheduled"_s, blue, u"Scheduled"_s },
        { u"confirmed"_s, blue, u"Confirmed"_s },
        { u"checked_in"_s, amber, u"Checked In"_s },
        { u"pending"_s, amber, u"Pending"_s },
        { u"completed"_s, green, u"Completed"_s },
        { u"paid"_s, green, u"Paid"_s },
        { u"PAID"_s, green, u"PAID"_s },
        { u"pAiD"_s, green, u"PAiD"_s },
        { u"ready"_s, green, u"Ready"_s },
        { u"active"_s, green, u"Active"_s },
        { u"cancelled"_s, grey, u"Cancelled"_s },
        { u"disabled"_s, grey, u"Disabled"_s },
        { u"inactive"_s, grey, u"Inactive"_s },
        { u"refunded"_s, red, u"Refunded"_s },
        { u"low_stock"_s, red, u"Low Stock"_s },
        { u"LOW_STOCK"_s, red, u"LOW STOCK"_s },
        { u"low__stock"_s, grey, u"Low  Stock"_s },
        { u"_draft_"_s, grey, u" Draft "_s },
        { u""_s, grey, u""_s },
        { u"on hold"_s, grey, u"On hold"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(StatusChipStyle::colorFor(c.status), c.colour);
        EXPECT_EQ(StatusChipStyle::display(c.status), c.label);
    }
}

TEST(AppTheme, HelpersAnswerByBrightness)
{
    struct Case
    {
        const char *name;
        // The argument is true for the dark theme.
        QColor (*helper)(bool);
        QColor dark;
        QColor light;
    };
    const Case cases[] = {
        { "textSecondary", &AppTheme::textSecondary, QColor(0xFFA9B6BFu), QColor(0xFF64748Bu) },
        { "borderColor", &AppTheme::borderColor, QColor(0xFF334155u), QColor(0xFFE2E8F0u) },
        { "cardBackground", &AppTheme::cardBackground, QColor(0xFF1E293Bu), QColor(Qt::white) },
        { "primarySoftOf", &AppTheme::primarySoftOf, QColor(0xFF2E2A5Cu), QColor(0xFFEDE9FEu) },
    };
    for (const Case &c : cases) {
        // The name goes into the trace because a function pointer would not tell which helper
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.helper(true), c.dark);
        EXPECT_EQ(c.helper(false), c.light);
    }
}

TEST(AppTheme, LightAndDarkThemesCarryTheirColumn)
{
    const AppThemeData &light = AppTheme::lightTheme();
    const AppThemeData &dark = AppTheme::darkTheme();
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_EQ(light.pageBackground, QColor(0xFFF8FAFCu));
    EXPECT_EQ(dark.pageBackground, QColor(0xFF0F172Au));
    EXPECT_EQ(light.surface, QColor(Qt::white));
    EXPECT_EQ(dark.surface, QColor(0xFF1E293Bu));
    EXPECT_EQ(light.border, QColor(0xFFE2E8F0u));
    EXPECT_EQ(dark.border, QColor(0xFF334155u));
    EXPECT_EQ(light.appBarText, QColor(0xFF1E293Bu));
    EXPECT_EQ(dark.appBarText, QColor(Qt::white));
    EXPECT_EQ(light.inputFill, QColor(Qt::white));
    EXPECT_EQ(dark.inputFill, QColor(0xFF243044u));
    // These values do not depend on brightness, so both themes must agree on them.
    for (const AppThemeData *theme : { &light, &dark }) {
        EXPECT_EQ(theme->primary, QColor(0xFF6C5CE7u));
        EXPECT_EQ(theme->error, QColor(0xFFEF4444u));
        EXPECT_EQ(theme->headlineSmall.weight(), QFont::Bold);
        // QFont keeps letter spacing in steps of 1/64, so -0.2 may read back as about -0.19. The
        // tolerance of 0.02 is just wider than one step.
        EXPECT_NEAR(theme->headlineSmall.letterSpacing(), -0.3, 0.02);
        EXPECT_EQ(theme->titleLarge.weight(), QFont::Bold);
        EXPECT_NEAR(theme->titleLarge.letterSpacing(), -0.2, 0.02);
        EXPECT_EQ(theme->bodyMedium.pixelSize(), 14);
        // The line height is a field of its own because QFont has no such property.
        EXPECT_DOUBLE_EQ(theme->bodyMediumLineHeight, 1.4);
        EXPECT_EQ(theme->headlineSmall.family(), AppTheme::fontFamily());
    }
}

TEST(AppTheme, TextUsesInterWhenInstalled)
{
    // fonts-inter is a dependency of the project; without it the default sans family is used.
    EXPECT_EQ(AppTheme::fontFamily(), u"Inter"_s);
}

TEST(AppNavItems, TwelveEntriesWithCyclingAccents)
{
    // Paths and labels are matched by index, so both lists must keep the order of the navigation
    // entries.
    const QStringList paths { u"/patients/register"_s, u"/patients/search"_s, u"/medicines"_s, u"/doctors"_s,
        u"/expenses"_s, u"/pharmacy/dispense"_s, u"/appointments"_s, u"/lab-reports"_s, u"/billing"_s,
        u"/reports"_s, u"/settings"_s, u"/notifications"_s };
    const QStringList labels { u"New Patient"_s, u"Search Patient"_s, u"Medicines"_s, u"Doctors"_s,
        u"Expenses"_s, u"Dispense"_s, u"Appointments"_s, u"Lab Reports"_s, u"Billing"_s, u"Reports"_s,
        u"Settings"_s, u"Notifications"_s };
    const QColor accents[] = { QColor(0xFF3B82F6u), QColor(0xFF22C55Eu), QColor(0xFF6C5CE7u),
        QColor(0xFF06B6D4u), QColor(0xFFF59E0Bu) };
    const QList<AppNavItem> &items = appNavItems();
    // This has to stop the test on a mismatch: the loop indexes paths and labels by the item's
    // position, and a longer list would read past their ends.
    ASSERT_EQ(items.size(), 12);
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].path, paths[i]);
        EXPECT_EQ(items[i].label, labels[i]);
        // The five accents repeat: entry 5 starts again at accent 0, and the last one, entry 11,
        // gets accent 1.
        EXPECT_EQ(items[i].accent, accents[i % 5]);
        EXPECT_FALSE(items[i].icon.isEmpty());
    }
}
