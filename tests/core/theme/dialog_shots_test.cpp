/*
 * Opens the date, range, time and choice dialogs in a light and then a dark scene and saves a
 * picture of each stage, named like date-days-dark.png. The checks cover only that the scene comes
 * to rest and the file is saved; what the pictures show is left to the eye. Each request is
 * dismissed and awaited before the next, because the host shows one dialog at a time and would
 * keep the next one queued.
 */
#include "core/theme/dialog_host.h"
#include "quick_fixture.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

/// Pictures of the shared dialogs in both themes; runs only with TOVIRA_SCREEN_SHOTS naming a
/// folder (and a real display: xvfb-run).
TEST(DialogShots, PickersAndChoiceInBothThemes)
{
    const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TOVIRA_SCREEN_SHOTS to a folder to take the pictures";
    QDir().mkpath(folder);

    for (const bool dark : { false, true }) {
        // Each theme gets a fresh scene, which ends with its round of the loop.
        test::QuickFixture fixture;
        QQuickWindow *window = fixture.load(u"DialogLayer { anchors.fill: parent }"_s, 900, 700, dark);
        ASSERT_NE(window, nullptr);
        DialogHost *host = AppServices::instance()->dialogs();
        const QString theme = dark ? u"dark"_s : u"light"_s;
        const auto shoot = [&](const QString &name) {
            fixture.settle();
            // The opening transition, and the wheels' turn to their values.
            EXPECT_TRUE(fixture.waitForRest()) << name.toStdString();
            EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u"-"_s + theme + u".png"_s)));
        };

        auto day = host->pickDate(QDate(2025, 1, 1), QDate(2026, 1, 31), QDate(2026, 1, 12));
        shoot(u"date-days"_s);
        fixture.click(fixture.findItem("datePickerMonth"));
        shoot(u"date-years"_s);
        // Choosing a year leads on to the months, which the next picture shows.
        fixture.click(fixture.findItem("datePickerYear2025"));
        shoot(u"date-months"_s);
        host->dismiss(host->current().value(u"id"_s).toInt());
        (void)QCoro::waitFor(day);

        // Passing a range from the start shows the marked days without any clicks.
        auto range = host->pickDateRange(
            QDate(2026, 1, 1), QDate(2026, 3, 31), DateRange { QDate(2026, 1, 5), QDate(2026, 1, 14) });
        shoot(u"date-range"_s);
        host->dismiss(host->current().value(u"id"_s).toInt());
        (void)QCoro::waitFor(range);

        auto time = host->pickTime(QTime(16, 8));
        shoot(u"time"_s);
        host->dismiss(host->current().value(u"id"_s).toInt());
        (void)QCoro::waitFor(time);

        // Only the first choice sets the third field, so the picture shows entries with and
        // without it.
        auto choice = host->choose(u"Print as"_s,
            { { u"A4 Invoice (office printer)"_s, u"a4"_s, u"print"_s },
                { u"Thermal Receipt (80mm)"_s, u"thermal"_s } });
        shoot(u"choice"_s);
        host->dismiss(host->current().value(u"id"_s).toInt());
        (void)QCoro::waitFor(choice);
    }
}
