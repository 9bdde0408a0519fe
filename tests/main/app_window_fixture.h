#pragma once

#include "features/auth/providers/auth_providers.h"
#include "main/app_entry.h"
#include "main/app_services.h"
#include "main/clinic_app.h"
#include "quick_fixture.h"
#include "routes/app_router.h"
#include "services/local_db/app_database_provider.h"
#include "support/standin_session.h"
#include "support/window_at_rest.h"

#include <QCoroTask>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// The whole application over the stand-in, driven through its screens. With
/// TOVIRA_E2E_SHOTS set (and a display), the screen is captured at each step.
class AppWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!test::standIn() || !session.start(backendAddress()))
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        launch();
    }

    /// Opens the application's window over the session.
    void launch()
    {
        QQuickStyle::setStyle(u"Material"_s);
        container = std::make_unique<ProviderContainer>();
        // The folders and the session's client: the application's connectivity check stays.
        session.bindFolders(*container);
        container->overrideWithValue(backendClientProvider, &session.client());
        configure(*container);
        services = std::make_unique<AppServices>(Clock::system());
        root = std::make_unique<ClinicApp>(*container, services.get());
        engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*engine);
        engine->load(rootQmlUrl());
        ASSERT_EQ(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        close();
        session.stop();
    }

    void close()
    {
        engine.reset();
        root.reset();
        container.reset();
        services.reset();
        window = nullptr;
    }

    /// The backend address the application is given; the stand-in's when empty.
    virtual QString backendAddress() { return {}; }

    /// A new run of the program over the same secure store and documents folder.
    void relaunch()
    {
        close();
        ASSERT_TRUE(session.start(backendAddress()));
        launch();
    }

    /// Changes the run's container before the root is made (a shorter deadline, fakes of the
    /// machine).
    virtual void configure(ProviderContainer &) { }

    QQuickItem *item(const char *name) const
    {
        return test::QuickFixture::findIn(window->contentItem(), QString::fromLatin1(name));
    }

    template<class T>
    T wait(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

    /// A live provider's value once it has one.
    template<class P>
    auto valueOf(const P &provider)
    {
        auto subscription = container->listen(provider, [](const auto &) {});
        return wait(container->future(provider));
    }

    /// The named item the window shows: pages left below the top one keep theirs, hidden.
    QQuickItem *shownItem(const QString &name) const
    {
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *at) -> QQuickItem * {
            if (!at->isVisible())
                return nullptr;
            if (at->objectName() == name)
                return at;
            for (QQuickItem *child : at->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        return find(window->contentItem());
    }

    /// Clicks into the text input, selects what it holds and types the text with the keyboard.
    void typeInto(QQuickItem *input, const QString &text)
    {
        ASSERT_NE(input, nullptr);
        click(input);
        input->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        ASSERT_EQ(input->property("text").toString(), text);
    }

    /// Waits until the named control is on screen.
    QQuickItem *waitFor(const char *name, int timeoutMs = 30000)
    {
        QQuickItem *found = nullptr;
        (void)test::waitUntil([&] { return (found = item(name)) != nullptr; }, timeoutMs);
        return found;
    }

    bool waitForLocation(const QString &location, int timeoutMs = 30000)
    {
        return test::waitUntil(
            [&] { return root->router() && root->router()->location() == location; }, timeoutMs);
    }

    /// Scrolls the nearest scrolling ancestor so that the item is inside the window, as a user would.
    void ensureVisible(QQuickItem *target)
    {
        for (QQuickItem *parent = target->parentItem(); parent; parent = parent->parentItem()) {
            if (!parent->inherits("QQuickFlickable"))
                continue;
            const QPointF bottom = target->mapToItem(parent, QPointF(0, target->height()));
            const qreal overflow = bottom.y() - parent->height() + 16;
            if (overflow > 0)
                parent->setProperty("contentY", parent->property("contentY").toReal() + overflow);
            EXPECT_TRUE(test::waitForFrame(window));
            return;
        }
    }

    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        ensureVisible(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        // What the click set going has run and been drawn; what it loads is waited for by the test.
        EXPECT_TRUE(test::waitForFrame(window));
    }

    void enter(const char *field, const QString &text)
    {
        QQuickItem *input = item(field);
        ASSERT_NE(input, nullptr) << field;
        input->setProperty("text", text);
    }

    void shot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TOVIRA_E2E_SHOTS");
        if (folder.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        EXPECT_TRUE(test::waitForRest(window));
        QDir().mkpath(folder);
        // The window's own frame, popups and dialogs of its overlay included.
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u".png"_s)));
    }

    /// Creates a new clinic through the sign-up page and waits for the dashboard.
    void signUpNewClinic(const QString &fullName = u"Sara Khan"_s)
    {
        ASSERT_NE(waitFor("loginScreen"), nullptr);
        click(item("createAccountButton"));
        ASSERT_NE(waitFor("signupScreen"), nullptr);
        const QString email
            = u"owner-"_s + QUuid::createUuid().toString(QUuid::Id128).left(8) + u"@clinic.pk"_s;
        enter("signupFullNameInput", fullName);
        enter("signupEmailInput", email);
        enter("signupPasswordInput", u"s3cret-pass"_s);
        enter("signupClinicNameInput", u"Shifa Clinic"_s);
        enter("signupWhatsAppInput", u"03001234567"_s);
        click(item("signupButton"));
        ASSERT_TRUE(waitForLocation(u"/dashboard"_s))
            << "ended on " << root->router()->location().toStdString();
        ASSERT_NE(waitFor("dashboardScreen"), nullptr);
    }

    StandinSession session;
    std::unique_ptr<ProviderContainer> container;
    /// The services of one run of the application, made anew at each launch.
    std::unique_ptr<AppServices> services;
    std::unique_ptr<ClinicApp> root;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

/// The application signed in as the owner of a clinic just created through the sign-up page.
class SignedUpWindowFixture : public AppWindowFixture
{
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        signUpNewClinic();
        if (HasFatalFailure())
            return;
        const std::optional<QString> clinic = container->read(currentClinicIdProvider);
        const std::optional<UserProfile> user = container->read(signedInProfileProvider)();
        ASSERT_TRUE(clinic && user);
        clinicId = *clinic;
        userId = user->fields().id;
        signedUp();
    }

    /// The fixture's own set-up, on the dashboard of the new clinic.
    virtual void signedUp() { }

    /// The new clinic and its owner, signed in.
    QString clinicId;
    QString userId;
};

} // namespace tovira::test
