/*
 * Walks through moving an unreadable local database aside from the sign-in page: cancel first,
 * then confirm, then check the files on disk. The base fixture prepares the locked start, and a
 * second holder settled from the same container shows that the session survives the move.
 */
#include "locked_login_fixture.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

using tovira::test::LockedLoginScreenTest;

TEST_F(LockedLoginScreenTest, TheUserConfirmsThenTheFileIsKeptAsideAndItsPlaceIsSaid)
{
    AppRouter router { std::nullopt };
    QQuickWindow *window = showLoginScreen(router);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(auth->dataLocked());
    const QString database = QDir(session.documents->path()).filePath(AppDatabase::fileName);

    auto *offer = fixture->find<QQuickItem>("moveLockedDataButton");
    ASSERT_TRUE(offer->isVisible());
    fixture->click(offer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture->findItem("confirmMoveLockedData") != nullptr; }, 5000));
    fixture->settle();
    // Cancelled, nothing moves.
    fixture->click(fixture->find<QQuickItem>("cancelMoveLockedData"));
    fixture->settle();
    EXPECT_TRUE(QFile::exists(database));

    fixture->click(offer);
    // The button may still exist, hidden, from the first opening, so finding it is not enough and
    // its visibility is awaited too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto *confirm = fixture->findItem("confirmMoveLockedData");
            return confirm && confirm->isVisible();
        },
        5000));
    fixture->settle();
    fixture->click(fixture->find<QQuickItem>("confirmMoveLockedData"));
    auto *notice = fixture->find<QQuickItem>("movedAsideNotice");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 10'000));
    const QString text = notice->property("text").toString();
    EXPECT_TRUE(text.contains(session.documents->path() + u"/tovira-locked-"_s)) << text.toStdString();
    // Takes the folder out of the sentence: what follows the first " to ", cut at the next " and
    // is kept".
    const QString kept = text.section(u" to "_s, 1).section(u" and is kept"_s, 0, 0);
    EXPECT_TRUE(QFile::exists(QDir(kept).filePath(AppDatabase::fileName))) << kept.toStdString();
    EXPECT_FALSE(offer->isVisible());

    // The kept session resumes over a new, empty file, which the backend fills.
    auto next = test::StandinSession::settled(*container);
    // A new holder must have replaced the one the page was loaded with.
    EXPECT_NE(next, auth);
    EXPECT_TRUE(next->signedIn()) << next->error().toStdString();
    EXPECT_TRUE(QFile::exists(database));

    if (const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(u"login-locked-data-moved.png"_s)));
    }
    // The router is local to this test and would be gone by TearDown, so the page that uses it is
    // closed here.
    fixture.reset();
}
