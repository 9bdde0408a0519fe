/*
 * Loads short QML snippets through QuickFixture into a shown window and checks what the kit's
 * controls draw, how large they are and how they answer clicks, keys and drags. Controls are found
 * by objectName, set either in the snippet or inside the control, and read through QObject
 * properties, so a renamed object or property breaks a test at run time, not when compiling. Each
 * QML test has a fixture of its own. The time picker's text helpers need no window and are called
 * directly.
 */
#include "core/theme/app_theme.h"
#include "core/theme/time_picker_text.h"
#include "quick_fixture.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(StatusChip, DrawsTheStatusLabelInItsColour)
{
    test::QuickFixture fixture;
    ASSERT_NE(fixture.load(u"StatusChip { objectName: \"chip\"; status: \"low__stock\" }"_s), nullptr);
    auto *chip = fixture.find<QQuickItem>("chip");
    auto *label = fixture.find<QObject>("statusChipLabel");
    ASSERT_NE(label, nullptr);
    // Each underscore becomes a space of its own and each word gets a capital, so "low__stock"
    // keeps two spaces between its words.
    EXPECT_EQ(label->property("text").toString(), u"Low  Stock"_s);
    // QColor built from a QRgb ignores the alpha byte and is opaque, so the label has to be opaque
    // too; only the chip's background is translucent.
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(0xFF94A3B8u));

    // Changing the status of a chip already on screen shows that text and colour are bound to it,
    // not worked out once at creation.
    chip->setProperty("status", u"Paid"_s);
    EXPECT_EQ(label->property("text").toString(), u"Paid"_s);
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(0xFF22C55Eu));
    const QColor background = chip->property("color").value<QColor>();
    // QColor stores alpha as an integer, so 0.12 does not come back exactly.
    EXPECT_NEAR(background.alphaF(), 0.12, 0.01);
}

TEST(ThemeHelpers, ControlsTakeTheBrightnessInForceWhereTheyStand)
{
    test::QuickFixture fixture;
    // Only the first Pane sets a theme. The second inherits the window's, which is Light because
    // load() is called without its `dark` argument.
    ASSERT_NE(fixture.load(u"Column {\n"
                           "  Pane { Material.theme: Material.Dark; EmptyState { objectName: \"inDark\"; "
                           "message: \"x\" } }\n"
                           "  Pane { EmptyState { objectName: \"inLight\"; message: \"y\" } }\n"
                           "}"_s),
        nullptr);
    // Both states hold a child with the same objectName, so the search starts from the named
    // state; a search from the window could return the other one's message.
    auto messageColour = [&](const char *name) {
        auto *state = fixture.find<QObject>(name);
        return state->findChild<QObject *>(u"emptyStateMessage"_s)->property("color").value<QColor>();
    };
    EXPECT_EQ(messageColour("inDark"), AppTheme::textSecondary(true));
    EXPECT_EQ(messageColour("inLight"), AppTheme::textSecondary(false));
}

TEST(EmptyState, ButtonOnlyWithBothLabelAndAction)
{
    test::QuickFixture fixture;
    // The snippet is pasted into the ApplicationWindow, so `runs` becomes a property of the window
    // itself. The actions increase it there and the test reads it back from window().
    ASSERT_NE(
        fixture.load(
            u"property int runs: 0\n"
            "Column {\n"
            "  EmptyState { objectName: \"both\"; message: \"None\"; actionLabel: \"Add\"; action: "
            "function() { runs++ } }\n"
            "  EmptyState { objectName: \"labelOnly\"; message: \"None\"; actionLabel: \"Add\" }\n"
            "  EmptyState { objectName: \"actionOnly\"; message: \"None\"; action: function() { runs++ } }\n"
            "}"_s),
        nullptr);
    auto button = [&](const char *name) {
        return fixture.find<QObject>(name)->findChild<QQuickItem *>(u"emptyStateAction"_s);
    };
    // isVisible() is the effective visibility, which also depends on the parents, so these checks
    // need the shown window that load() provides.
    EXPECT_TRUE(button("both")->isVisible());
    EXPECT_FALSE(button("labelOnly")->isVisible());
    EXPECT_FALSE(button("actionOnly")->isVisible());
    // The label "Add" is short, so these bounds check a minimum size that the button keeps
    // whatever its text.
    EXPECT_GE(button("both")->width(), 160);
    EXPECT_GE(button("both")->height(), 44);
    fixture.click(button("both"));
    EXPECT_EQ(fixture.window()->property("runs").toInt(), 1);
}

TEST(StatCardAndSectionHeader, ShowTheirTexts)
{
    test::QuickFixture fixture;
    // The card is given no width, so the 220 checked below is its own. The Button nested in the
    // header names no property and therefore lands in the header's default one.
    ASSERT_NE(fixture.load(u"Column {\n"
                           "  StatCard { objectName: \"card\"; iconName: \"people\"; label: \"Patients\"; "
                           "value: \"1,204\" }\n"
                           "  SectionHeader { objectName: \"header\"; width: 400; title: \"Recent Reports\"\n"
                           "    Button { objectName: \"trailing\"; text: \"All\" } }\n"
                           "}"_s),
        nullptr);
    auto *card = fixture.find<QQuickItem>("card");
    EXPECT_EQ(card->width(), 220);
    EXPECT_EQ(fixture.find<QObject>("statCardValue")->property("text").toString(), u"1,204"_s);
    EXPECT_EQ(fixture.find<QObject>("statCardLabel")->property("text").toString(), u"Patients"_s);
    auto *trailing = fixture.find<QQuickItem>("trailing");
    auto *header = fixture.find<QQuickItem>("header");
    // The trailing button sits at the end of the row.
    const QPointF end = trailing->mapToItem(header, QPointF(trailing->width(), 0));
    // The button's right edge, mapped into the header's coordinates, must fall at the header's
    // width: between 399 and 401 for a header 400 wide.
    EXPECT_NEAR(end.x(), header->width(), 1.0);
}

TEST(RefreshableListView, F5AndAPullAskForARefresh)
{
    test::QuickFixture fixture;
    // Fifty rows overflow the 600 high window as soon as a row is taller than 12, which gives the
    // last drag something to scroll.
    ASSERT_NE(fixture.load(u"RefreshableListView { objectName: \"list\"; anchors.fill: parent; model: 50\n"
                           "  delegate: ItemDelegate { width: ListView.view.width; text: index } }"_s,
                  400, 600),
        nullptr);
    auto *list = fixture.find<QQuickItem>("list");
    // The list is held as a plain QQuickItem, which has no such member, so the signal is named by
    // string and looked up at run time.
    QSignalSpy refreshes(list, SIGNAL(refreshRequested()));

    QTest::keyClick(fixture.window(), Qt::Key_F5);
    EXPECT_EQ(refreshes.count(), 1);

    // A drag down from the top well past the threshold, then a release.
    QPoint at(200, 50);
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, at);
    // Twenty steps of 15 take the pointer 300 down, from y 50 to 350. Moving in steps lets the
    // list recognise a drag and follow it.
    for (int i = 0; i < 20; ++i) {
        at.ry() += 15;
        QTest::mouseMove(fixture.window(), at, 10);
    }
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, at, 10);
    // Polls, since the request may arrive after the release. The total of two is one from F5 and
    // one from the pull.
    QTRY_COMPARE(refreshes.count(), 2);

    // An ordinary scroll up the list does not.
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(200, 500));
    // Moves from y 500 to 215 in steps of 15; the release below then happens at 200.
    for (int y = 500; y > 200; y -= 15)
        QTest::mouseMove(fixture.window(), QPoint(200, y), 10);
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(200, 200), 10);
    // A refresh is asked for only as a drag ends: once it has, none is coming.
    ASSERT_TRUE(test::waitUntil([list] { return !list->property("dragging").toBool(); }));
    EXPECT_EQ(refreshes.count(), 2);
}

TEST(TimePickerText, TwelveHourWheelsWithTwoDigitsReadBackAsTheScreensWriteTimes)
{
    const struct
    {
        int hour24;
        int minute;
        // The wheel pads the hour to two digits while the written time does not: 4 is "04" on the
        // wheel but "4:08 AM" in the text.
        QString hourWheel;
        QString text;
    } cases[] = {
        { 0, 0, u"12"_s, u"12:00 AM"_s },
        { 4, 8, u"04"_s, u"4:08 AM"_s },
        { 12, 30, u"12"_s, u"12:30 PM"_s },
        { 16, 8, u"04"_s, u"4:08 PM"_s },
        { 23, 59, u"11"_s, u"11:59 PM"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // An hour splits into a wheel index and a half of the day, and the two must join back into
        // the same hour. Hours 0 and 12 both show "12" and hours 4 and 16 both show "04", so only
        // `pm` tells them apart.
        const int index = TimePickerText::hourIndex(c.hour24);
        const bool pm = TimePickerText::isPm(c.hour24);
        EXPECT_EQ(TimePickerText::hourLabel(index), c.hourWheel);
        EXPECT_EQ(TimePickerText::hour24(index, pm), c.hour24) << "the wheels answer the hour they show";
        EXPECT_EQ(TimePickerText::minuteLabel(c.minute).size(), 2);
        EXPECT_EQ(TimePickerText::timeText(c.hour24, c.minute), c.text);
    }
    // The general form takes the wheel and an index on it: minute 8 reads "08", and index 1 of the
    // half-day wheel is PM.
    EXPECT_EQ(TimePickerText::wheelLabel(TimePickerText::Minute, 8), u"08"_s);
    EXPECT_EQ(TimePickerText::wheelLabel(TimePickerText::HalfDay, 1), u"PM"_s);
}

TEST(TextButton, DrawsItsLabelAsWrittenWithoutCapitalsOrShortcutMarks)
{
    test::QuickFixture fixture;
    // The window keeps the style's capitals, as a bare window does.
    QQuickWindow *window
        = fixture.load(u"Column {\n"
                       "  TextButton { objectName: \"plain\"; text: \"Logout & discard\" }\n"
                       "  AppButton { objectName: \"raised\"; text: \"Dispense & Deduct Stock\" }\n"
                       "}"_s);
    ASSERT_NE(window, nullptr);
    for (const char *name : { "plain", "raised" }) {
        SCOPED_TRACE(name);
        QQuickItem *button = fixture.findItem(name);
        ASSERT_NE(button, nullptr);
        auto *content = button->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(content, nullptr);
        QStringList drawn;
        // A lambda held in `auto` cannot name itself in its own body, so the recursive walk goes
        // through std::function.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *it) {
            // Collects the visible texts and leaves out glyphs drawn in the icon font. QQuickText
            // is matched by class name because its header is private to Qt. Any capitalization but
            // MixedCase adds a suffix, so a label the style would draw in capitals fails the
            // comparison even though its text property is unchanged.
            if (it->inherits("QQuickText") && it->isVisible()
                && it->property("font").value<QFont>().family() != AppTheme::iconFontFamily())
                drawn.append(it->property("text").toString()
                    + (it->property("font").value<QFont>().capitalization() == QFont::MixedCase
                            ? u""_s
                            : u" (capitalised)"_s));
            for (QQuickItem *child : it->childItems())
                walk(child);
        };
        walk(content);
        // Comparing the whole list also catches a label split into several items or drawn twice.
        // The "&" has to survive: "Logout & discard" must not lose it as a shortcut mark.
        EXPECT_EQ(drawn, QStringList { button->property("text").toString() });
        // The comparison yields 1 or 0, so the raised button must be at least 48 high, while for
        // the plain one the bound is 0.
        EXPECT_GE(button->height(), 48 * (QByteArray(name) == "raised"));
    }
}
