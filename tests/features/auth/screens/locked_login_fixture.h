#pragma once

#include "auth_screen_test.h"
#include "services/local_db/app_database.h"
#include "services/security/database_encryption_service.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tovira::test {

/// A start whose earlier run signed in with remember me and left its local data, and whose
/// database key has since gone from the secure store.
class LockedLoginScreenTest : public AuthScreenTest
{
protected:
    LockedLoginScreenTest()
        : AuthScreenTest({ QStringLiteral("LoginScreen { anchors.fill: parent }") })
    {
    }
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        {
            auto earlier = session.boundContainer();
            const Account account = session.backend->createClinic();
            auto holder = StandinSession::settled(*earlier);
            QCoro::waitFor(holder->login(account.email, account.password, true));
            ASSERT_TRUE(holder->signedIn()) << holder->error().toStdString();
            QCoro::waitFor(earlier->read(appDatabaseProvider)->close());
        }
        QCoro::waitFor(session.store->remove(DatabaseEncryptionService::keyEntry));
        ASSERT_TRUE(session.start());
        session.bind(*container);
        fixture.emplace();
    }
    /// The sign-in page in a window of its own over the signed-out holder; null on failure.
    QQuickWindow *showLoginScreen(AppRouter &router)
    {
        auth = StandinSession::settled(*container);
        if (auth->signedIn())
            return nullptr;
        AppServices::instance()->setContainer(container.get());
        AppServices::instance()->setRouter(&router);
        AppServices::instance()->setAuth(auth.get());
        QQuickWindow *window = fixture->loadRoot();
        if (!window)
            return nullptr;
        window->resize(1366, 800);
        if (!QTest::qWaitFor([&] { return fixture->findItem("loginScreen") != nullptr; }, 20000))
            return nullptr;
        fixture->settle();
        return window;
    }
};

} // namespace tovira::test
