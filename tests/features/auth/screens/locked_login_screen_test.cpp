#include "auth_screen_test.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/security/database_encryption_service.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

namespace {

/// A start whose earlier run signed in with remember me and left its local data, and whose
/// database key has since gone from the secure store.
class LockedLoginScreenTest : public test::AuthScreenTest
{
protected:
    LockedLoginScreenTest()
        : AuthScreenTest({ u"LoginScreen { anchors.fill: parent }"_s })
    {
    }
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        {
            auto earlier = session.boundContainer();
            const test::Account account = session.backend->createClinic();
            auto holder = test::StandinSession::settled(*earlier);
            QCoro::waitFor(holder->login(account.email, account.password, true));
            ASSERT_TRUE(holder->signedIn()) << holder->error().toStdString();
            QCoro::waitFor(earlier->read(appDatabaseProvider)->close());
        }
        QCoro::waitFor(session.store->remove(DatabaseEncryptionService::keyEntry));
        ASSERT_TRUE(session.start());
        session.bind(*container);
        fixture.emplace();
    }
};

/// How many pixels of the area are drawn in the error colour's red.
int redPixelsIn(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.red() > 180 && pixel.green() < 120 && pixel.blue() < 120 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST_F(LockedLoginScreenTest, StartShowsWhyTheLocalDataIsLocked)
{
    AppRouter router { std::nullopt };
    auth = test::StandinSession::settled(*container);
    ASSERT_FALSE(auth->signedIn());
    AppServices::instance()->setContainer(container.get());
    AppServices::instance()->setRouter(&router);
    AppServices::instance()->setAuth(auth.get());
    QQuickWindow *window = fixture->loadRoot();
    ASSERT_NE(window, nullptr);
    window->resize(1366, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture->findItem("loginScreen") != nullptr; }, 20000));
    fixture->settle();

    auto *box = fixture->findItem("loginErrorBox");
    auto *message = fixture->findItem("authErrorMessage");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(message->property("text").toString(), DatabaseLockedError::keyMessage);

    // Drawn whole inside the window, in red, with no line cut off.
    const QRectF shown = message->mapRectToScene(QRectF(0, 0, message->width(), message->height()));
    EXPECT_TRUE(QRectF(0, 0, window->width(), window->height()).contains(shown));
    EXPECT_GE(message->height() + 0.5, message->property("contentHeight").toReal());
    EXPECT_GE(message->property("lineCount").toInt(), 2) << "the whole sentence wraps, not one cut line";
    const QImage drawn = window->grabWindow();
    const qreal scale = drawn.width() / qreal(window->width());
    const QRect inImage = QRectF(shown.topLeft() * scale, shown.size() * scale).toRect() & drawn.rect();
    EXPECT_GT(redPixelsIn(drawn, inImage), 200) << "the message is drawn in the error colour";

    if (const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(drawn.save(QDir(folder).filePath(u"login-locked-database.png"_s)));
    }
    fixture.reset();
}
