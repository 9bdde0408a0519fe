#pragma once

#include "core/theme/snack_bar_queue.h"
#include "features/auth/providers/auth_providers.h"
#include "features/security/providers/app_lock_providers.h"
#include "features/settings/screens/settings_view.h"
#include "platform/ui/clipboard.h"
#include "services/local_db/app_database_provider.h"
#include "support/screen_fixture.h"
#include "support/standin_session.h"

#include <gtest/gtest.h>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// The settings page of a user signed in for real: the session over the stand-in, the local
/// database in an encrypted file, PINs in an in-memory secure store.
class SettingsSession : public ::testing::Test, protected ScreenProbe
{
protected:
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        container = session.boundContainer();
        fixture.emplace();
    }

    void TearDown() override
    {
        fixture.reset();
        container.reset();
        session.stop();
    }

    [[nodiscard]] std::shared_ptr<AuthNotifier> auth() const { return container->read(authProvider); }

    /// Signs the account in and opens the settings page.
    SettingsView *openAs(const Account &account)
    {
        auto holder = StandinSession::settled(*container);
        QCoro::waitFor(holder->login(account.email, account.password, true));
        EXPECT_TRUE(holder->signedIn()) << holder->error().toStdString();
        AppServices::instance()->setContainer(container.get());
        AppServices::instance()->setAuth(holder.get());
        AppServices::instance()->setClipboard(std::make_unique<FakeClipboard>());
        QObject *screen = loadScreen(u"SettingsScreen"_s);
        return screen ? screen->findChild<SettingsView *>() : nullptr;
    }

    /// Waits for the next snack bar message and takes it off the queue.
    static QString nextSnack()
    {
        SnackBarQueue *queue = AppServices::instance()->snackBar();
        (void)QTest::qWaitFor([&] { return !queue->message().isEmpty(); }, 20000);
        const QString message = queue->message();
        queue->clear();
        return message;
    }
    static void waitIdle(const RecordDialogForm *form)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->saving(); }, 20000));
    }
    /// Whether the stand-in signs the account in with this password.
    [[nodiscard]] bool signsIn(const QString &email, const QString &password)
    {
        const QJsonObject body { { u"email"_s, email }, { u"password"_s, password } };
        const Reply reply = session.backend->send("POST", u"/auth/v1/token?grant_type=password"_s,
            QJsonDocument(body).toJson(QJsonDocument::Compact),
            { { "apikey", session.backend->standIn().anonKey.toUtf8() },
                { "Content-Type", "application/json" } });
        return reply.status == 200;
    }
    /// The stored profile row of a user, read as the given account.
    [[nodiscard]] QJsonObject storedProfile(const QString &userId, const Account &as)
    {
        return session.backend->rest("GET", u"/rest/v1/profiles?id=eq."_s + userId, {}, &as)
            .array()
            .at(0)
            .toObject();
    }

    // Stopped in TearDown, so a new SetUp starts with an empty documents folder: a new user
    // starts from an empty database.
    StandinSession session;
    std::unique_ptr<ProviderContainer> container;
};

} // namespace tovira::test
