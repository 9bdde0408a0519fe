/*
 * Opens the sign-in page over a database whose key is missing and checks the explanation twice: as
 * item properties and as pixels in a grabbed image. The pixel check maps the message's rectangle
 * from the scene into the image and counts the red ones there.
 */
#include "locked_login_fixture.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/security/database_encryption_service.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

using tovira::test::LockedLoginScreenTest;

namespace {

/// How many pixels of the area are drawn in the error colour's red.
int redPixelsIn(const QImage &image, const QRect &area)
{
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel of 200, 40, 40 counts; white does not, as its green and blue are too high.
            count += pixel.red() > 180 && pixel.green() < 120 && pixel.blue() < 120 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST_F(LockedLoginScreenTest, StartShowsWhyTheLocalDataIsLocked)
{
    AppRouter router { std::nullopt };
    QQuickWindow *window = showLoginScreen(router);
    ASSERT_NE(window, nullptr);

    auto *box = fixture->findItem("loginErrorBox");
    auto *message = fixture->findItem("authErrorMessage");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(message->property("text").toString(), DatabaseLockedError::keyMessage);

    // Drawn whole inside the window, in red, with no line cut off.
    const QRectF shown = message->mapRectToScene(QRectF(0, 0, message->width(), message->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(shown));
    // Half a pixel of slack absorbs fractional text heights, while a cut line would miss by far
    // more.
    EXPECT_GE(message->height() + 0.5, message->property("contentHeight").toReal());
    EXPECT_GE(message->property("lineCount").toInt(), 2) << "the whole sentence wraps, not one cut line";
    const QImage drawn = window->grabWindow();
    // On a display with a pixel ratio of 2, the 1366 wide window gives an image 2732 wide and a
    // scale of 2.
    const qreal scale = drawn.width() / qreal(window->width());
    // Rounding can push the edge past the image, so the area is clipped before pixels are read.
    const QRect inImage = QRectF(shown.topLeft() * scale, shown.size() * scale).toRect() & drawn.rect();
    EXPECT_GT(redPixelsIn(drawn, inImage), 200) << "the message is drawn in the error colour";

    if (const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(drawn.save(QDir(folder).filePath(u"login-locked-database.png"_s)));
    }
    // Closes the page while the local router it uses still exists.
    fixture.reset();
}
