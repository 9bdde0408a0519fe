/*
 * Loads the sign-in layout and the feature strip into real windows and measures the drawn items on
 * either side of a size threshold. Each case builds its own fixture, so no page or size carries
 * over to the next.
 */
#include "core/theme/quick_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(AuthLayout, TwoPanesFrom900LogicalPixels)
{
    struct Case
    {
        int width;
        bool wide;
    };
    // 900 and 899 pin the threshold to the pixel; 1280 and 800 show that both sides hold further
    // out.
    for (const Case c :
        { Case { 900, true }, Case { 899, false }, Case { 1280, true }, Case { 800, false } }) {
        SCOPED_TRACE(c.width);
        test::QuickFixture fixture;
        ASSERT_NE(fixture.load(u"AuthLayout { objectName: \"layout\"; anchors.fill: parent; title: \"T\" }"_s,
                      c.width, 720),
            nullptr);
        EXPECT_EQ(fixture.find<QQuickItem>("authLayoutWide")->isVisible(), c.wide);
        EXPECT_EQ(fixture.find<QQuickItem>("authLayoutCompact")->isVisible(), !c.wide);
        auto *sheet = fixture.find<QQuickItem>("authFormSheet");
        if (c.wide) {
            // At 900 the sheet gets floor(490.9) - 64 = 426; at 1280 it would get 634, so the cap
            // of 440 applies.
            EXPECT_EQ(sheet->width(), std::min(440.0, std::floor(c.width * 6.0 / 11.0) - 64));
        } else {
            EXPECT_EQ(sheet->width(), c.width - 36);
        }
    }
}

TEST(AuthFeatureStrip, FourTilesPerRowFrom340)
{
    struct Case
    {
        int width;
        int perRow;
    };
    for (const Case c : { Case { 340, 4 }, Case { 339, 2 } }) {
        SCOPED_TRACE(c.width);
        test::QuickFixture fixture;
        ASSERT_NE(fixture.load(u"AuthFeatureStrip { width: %1 }"_s.arg(c.width), 600, 400), nullptr);
        auto *strip = fixture.find<QQuickItem>("featureStrip");
        EXPECT_EQ(strip->property("tilesPerRow").toInt(), c.perRow);
        auto *first = fixture.findItem("featureTile0");
        auto *last = fixture.findItem("featureTile3");
        // Gaps of 8 lie only between tiles: (340 - 24) / 4 = 79, and (339 - 8) / 2 = 165.5.
        const double tile = (c.width - (c.perRow - 1) * 8.0) / c.perRow;
        EXPECT_DOUBLE_EQ(first->width(), tile);
        // Four to a row puts the last tile on the first row; two to a row on the second.
        EXPECT_EQ(last->y() == first->y(), c.perRow == 4);
    }
}
