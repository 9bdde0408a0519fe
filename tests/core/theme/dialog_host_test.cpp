/*
 * Tests the dialog host first alone and then through the DialogLayer scene. A request returns a
 * task that finishes once the dialog is answered; requests queue up, and current() describes the
 * one that is open. Alone, the host is answered by passing the open dialog's id to accept() or
 * dismiss(). In the scene the answers come from real clicks, keys and wheel turns, so those tests
 * let the scene settle before they act.
 */
#include "core/theme/dialog_host.h"
#include "core/utils/clock.h"
#include "quick_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

namespace {

// Read this again for each new request, since an answer only counts for the dialog whose id it
// carries. With nothing open the id reads as 0.
int currentId(const DialogHost &host)
{
    return host.current().value(u"id"_s).toInt();
}

} // namespace

TEST(DialogHost, ConfirmAnswersYesOnlyForTheConfirmButton)
{
    DialogHost host(Clock::system());
    // The request opens at once, before anything waits on the task, so current() can be read on
    // the next line.
    auto yes = host.confirm(u"Delete?"_s, u"It goes for good."_s, u"Delete"_s);
    EXPECT_EQ(host.current().value(u"kind"_s), u"confirm"_s);
    EXPECT_EQ(host.current().value(u"cancelLabel"_s), u"Cancel"_s);
    host.accept(currentId(host));
    // waitFor runs an event loop until the task finishes, so the answer has to be given first; an
    // unanswered dialog would keep it waiting forever.
    EXPECT_TRUE(QCoro::waitFor(yes));

    auto dismissed = host.confirm(u"Delete?"_s, u""_s, u"Delete"_s);
    host.dismiss(currentId(host));
    EXPECT_FALSE(QCoro::waitFor(dismissed));
    EXPECT_TRUE(host.current().isEmpty());
}

TEST(DialogHost, ChoiceAnswersTheValueOrNothing)
{
    DialogHost host(Clock::system());
    // A choice is a label and a value. The label is shown, and the value is what comes back.
    const QList<DialogChoice> forms { { u"A4 Invoice (office printer)"_s, u"a4"_s },
        { u"Thermal Receipt (80mm)"_s, u"thermal"_s } };
    auto picked = host.choose(u"Print Invoice"_s, forms);
    const QVariantList offered = host.current().value(u"choices"_s).toList();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1].toMap().value(u"label"_s), u"Thermal Receipt (80mm)"_s);
    host.accept(currentId(host), u"thermal"_s);
    EXPECT_EQ(QCoro::waitFor(picked), std::optional<QString>(u"thermal"_s));

    // A dismissed choice answers with an empty optional, which cannot be confused with a chosen
    // value.
    auto dismissed = host.choose(u"Print Invoice"_s, forms);
    host.dismiss(currentId(host));
    EXPECT_EQ(QCoro::waitFor(dismissed), std::nullopt);
}

TEST(DialogHost, RequestsWaitTheirTurnAndStaleAnswersAreIgnored)
{
    DialogHost host(Clock::system());
    auto first = host.confirm(u"One"_s, u""_s, u"OK"_s);
    // The id is kept because, once the first dialog is answered, currentId() gives the id of the
    // next one.
    const int firstId = currentId(host);
    // This request only queues: the first dialog stays the current one until it is answered.
    auto second = host.pickTime(QTime(9, 30));
    EXPECT_EQ(host.current().value(u"title"_s), u"One"_s);

    host.accept(firstId);
    EXPECT_TRUE(QCoro::waitFor(first));
    EXPECT_EQ(host.current().value(u"kind"_s), u"time"_s);
    EXPECT_EQ(host.current().value(u"hour"_s), 9);
    host.accept(firstId); // already answered: no effect on the open one
    EXPECT_EQ(host.current().value(u"kind"_s), u"time"_s);

    // A time is answered as a map of hour and minute: 14 and 5 become 14:05.
    host.accept(currentId(host), QVariantMap { { u"hour"_s, 14 }, { u"minute"_s, 5 } });
    EXPECT_EQ(QCoro::waitFor(second), std::optional<QTime>(QTime(14, 5)));
}

TEST(DialogHost, DatePickerAnswersTheClampedOrPickedDay)
{
    DialogHost host(Clock::system());
    // The initial day lies before the range, so the picker opens on its first day, and accepting
    // it untouched answers January 1, 2026.
    auto untouched = host.pickDate(QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2025, 6, 1));
    ASSERT_NE(host.datePicker(), nullptr);
    host.accept(currentId(host));
    EXPECT_EQ(QCoro::waitFor(untouched), std::optional<QDate>(QDate(2026, 1, 1)));

    auto picked = host.pickDate(QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2026, 3, 1));
    // Month 2 is March in the model's count from 0.
    host.datePicker()->select(2026, 2, 20);
    host.accept(currentId(host));
    EXPECT_EQ(QCoro::waitFor(picked), std::optional<QDate>(QDate(2026, 3, 20)));

    auto range = host.pickDateRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    // Two picks set the start and then the end, January 5 to 9.
    host.datePicker()->select(2026, 0, 5);
    host.datePicker()->select(2026, 0, 9);
    host.accept(currentId(host));
    EXPECT_EQ(QCoro::waitFor(range),
        (std::optional<DateRange>(DateRange { QDate(2026, 1, 5), QDate(2026, 1, 9) })));
}

TEST(DialogHost, DestroyedHostAnswersDismissed)
{
    auto host = std::make_unique<DialogHost>(Clock::system());
    auto pending = host->confirm(u"Leave?"_s, u""_s, u"Leave"_s);
    // Destroying the host must finish the open request, or the wait below would never return.
    host.reset();
    EXPECT_FALSE(QCoro::waitFor(pending));
}

TEST(DialogLayer, ButtonsAndEscapeAnswerTheAwaitingCode)
{
    test::QuickFixture fixture;
    ASSERT_NE(fixture.load(u"DialogLayer { anchors.fill: parent }"_s), nullptr);
    // The scene draws the dialogs of this shared host, so the requests go here and not to a local
    // one.
    DialogHost *host = AppServices::instance()->dialogs();

    auto yes = host->confirm(u"Sign out?"_s, u"You will need to sign in again."_s, u"Sign out"_s);
    fixture.settle();
    auto *confirm = fixture.find<QQuickItem>("confirmDialogConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isVisible());
    fixture.click(confirm);
    // The click is answered through the scene's event handling, possibly a little later. Polling
    // isReady() puts a limit on the wait, which waitFor alone does not have.
    QTRY_VERIFY_WITH_TIMEOUT(yes.isReady(), test::patienceMs);
    EXPECT_TRUE(QCoro::waitFor(yes));

    auto escaped = host->confirm(u"Sign out?"_s, u""_s, u"Sign out"_s);
    fixture.settle();
    // The key is sent to the window and not to a button, so the open dialog has to pick it up by
    // itself.
    QTest::keyClick(fixture.window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(escaped.isReady(), test::patienceMs);
    EXPECT_FALSE(QCoro::waitFor(escaped));

    // The initial day lies after the range and is moved back to its last day, Saturday, January
    // 31.
    auto day = host->pickDate(QDate(2026, 1, 1), QDate(2026, 1, 31), QDate(2027, 1, 1));
    fixture.settle();
    auto *selection = fixture.find<QObject>("datePickerSelection");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->property("text").toString(), u"Sat, Jan 31, 2026"_s);
    // Clicks aim at a position, so a dialog still moving as it opens could be missed.
    ASSERT_TRUE(fixture.waitForRest()) << "the dialog has opened";
    fixture.click(fixture.findItem("datePickerDay10"));
    fixture.click(fixture.find<QQuickItem>("datePickerOk"));
    QTRY_VERIFY_WITH_TIMEOUT(day.isReady(), test::patienceMs);
    EXPECT_EQ(QCoro::waitFor(day), std::optional<QDate>(QDate(2026, 1, 10)));
}

namespace {

/// One notch of the mouse wheel over the item's middle, sent to its window as the window
/// system sends it.
void turnWheel(QQuickItem *item, int angle)
{
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_NE(item, nullptr);
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The pixel delta is left empty, so only the angle counts. Angles are in eighths of a degree:
    // 120 is one notch of 15 degrees, and 240 sends two notches in a single event.
    QWheelEvent notch(middle, item->window()->mapToGlobal(middle), QPoint(), QPoint(0, angle), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(item->window(), &notch);
}

/// With TOVIRA_SCREEN_SHOTS set, saves what the window draws there under the name.
void grabIfAsked(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
    if (folder.isEmpty())
        return;
    // A failure here is reported, but the picture is still taken.
    EXPECT_TRUE(test::waitForRest(window)) << "the wheels have turned";
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u".png"_s)));
}

// Scene coordinates make boxes comparable even when the items have different parents.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

TEST(TimePicker, TheMouseWheelClicksAndArrowKeysTurnItsWheels)
{
    test::QuickFixture fixture;
    QQuickWindow *window = fixture.load(u"DialogLayer { anchors.fill: parent }"_s, 900, 700);
    ASSERT_NE(window, nullptr);
    DialogHost *host = AppServices::instance()->dialogs();
    auto time = host->pickTime(QTime(16, 8));
    fixture.settle();
    ASSERT_TRUE(fixture.waitForRest()) << "the opening transition and the wheels' turn to their values";
    auto *text = fixture.findItem("timePickerText");
    QQuickItem *hours = fixture.findItem("timePickerHour");
    QQuickItem *minutes = fixture.findItem("timePickerMinute");
    ASSERT_TRUE(text && hours && minutes);
    ASSERT_EQ(text->property("text").toString(), u"4:08 PM"_s);

    // A negative angle turns the wheel forward by one value per notch, so 4 becomes 5.
    turnWheel(hours, -120);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), u"5:08 PM"_s, test::patienceMs);
    // A positive angle turns it back: two notches take the minutes from 08 to 06.
    turnWheel(minutes, 2 * 120);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), u"5:06 PM"_s, test::patienceMs);
    grabIfAsked(window, u"time-picker-after-wheel"_s);

    // A click on the number below the middle one turns the wheel there; the keys then turn it.
    ASSERT_TRUE(fixture.waitForRest()) << "the wheels have stopped where the notches left them";
    // The wheel's height divided by the number of visible rows is the height of one row, so the
    // point one row below the middle lies on the next hour, 6.
    const qreal cell = hours->height() / hours->property("visibleItemCount").toReal();
    const QPointF below = hours->mapToScene(QPointF(hours->width() / 2, hours->height() / 2 + cell));
    QTest::mouseClick(window, Qt::LeftButton, {}, below.toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), u"6:06 PM"_s, test::patienceMs);
    // Each press goes back one hour, from 6 to 4.
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(text->property("text").toString(), u"4:06 PM"_s, test::patienceMs);

    fixture.click(fixture.findItem("timePickerOk"));
    QTRY_VERIFY_WITH_TIMEOUT(time.isReady(), test::patienceMs);
    // 4:06 PM must come back as 16:06, with the afternoon kept through all the turning.
    EXPECT_EQ(QCoro::waitFor(time), std::optional<QTime>(QTime(16, 6)));
}

TEST(DatePicker, TheYearsOpenOnTheShownYearInFullAndScrollByTheMouseWheel)
{
    test::QuickFixture fixture;
    ASSERT_NE(fixture.load(u"DialogLayer { anchors.fill: parent }"_s, 900, 700), nullptr);
    DialogHost *host = AppServices::instance()->dialogs();
    // The year 2000 is the 101st of 127 entries, so the grid has to scroll on opening to show it.
    auto day = host->pickDate(QDate(1900, 1, 1), QDate(2026, 6, 30), QDate(2000, 1, 1));
    fixture.settle();
    ASSERT_TRUE(fixture.waitForRest());
    fixture.click(fixture.findItem("datePickerMonth"));
    fixture.settle();
    ASSERT_TRUE(fixture.waitForRest());
    QQuickItem *years = fixture.findItem("datePickerYears");
    QQuickItem *shown = fixture.findItem("datePickerYear2000");
    ASSERT_TRUE(years && shown);
    const QRectF room = sceneBox(years);
    const QRectF year = sceneBox(shown);
    EXPECT_GE(year.top(), room.top()) << "the shown year is whole inside the grid, not under its top";
    EXPECT_LE(year.bottom(), room.bottom());

    // The distance is measured from where the grid opened, and the margin of 20 pixels keeps a
    // tiny shift from passing as a scroll.
    const qreal before = years->property("contentY").toReal();
    turnWheel(years, -120);
    QTRY_VERIFY_WITH_TIMEOUT(years->property("contentY").toReal() > before + 20, test::patienceMs);
    grabIfAsked(years->window(), u"date-picker-years-after-wheel"_s);

    // The request is still open; dismissing it finishes the task, so the wait below can return.
    host->dismiss(host->current().value(u"id"_s).toInt());
    (void)QCoro::waitFor(day);
}
