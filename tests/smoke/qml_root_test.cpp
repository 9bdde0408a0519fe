/*
 * Loads the program's root QML and fails if anything is logged: first on its own, then with an
 * admin signed in who is led through the framed routes. For the second test the services get a
 * container with throwaway stores and a router before the engine loads. Each step is a navigation,
 * a wait for the window to settle and a look at the router and the items shown.
 */
#include "features/patients/providers/patient_providers.h"
#include "main/app_entry.h"
#include "main/app_services.h"
#include "quick_fixture.h"
#include "routes/app_router.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "support/test_support.h"
#include "support/window_at_rest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// What the last step set going has run, and the window has drawn it.
void settle(QQuickWindow *window)
{
    // EXPECT rather than ASSERT, so a frame that never comes is reported and the caller goes on.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(test::waitForFrame(window));
}

TEST(QmlRoot, LoadsWithoutWarnings)
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; later it
    // has no effect.
    QQuickStyle::setStyle(u"Material"_s);
    // Declared outside the engine's block, so what is logged while the engine is torn down is
    // collected too.
    test::MessageCollector messages;
    {
        QQmlApplicationEngine engine;
        prepareQmlEngine(engine);
        engine.load(rootQmlUrl());
        ASSERT_EQ(engine.rootObjects().size(), 1);
        EXPECT_EQ(engine.rootObjects().first()->objectName(), u"rootWindow"_s);
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

TEST(QmlRoot, EveryRouteShowsItsScreenOrAPlaceholderWithItsTitle)
{
    QQuickStyle::setStyle(u"Material"_s);
    AppServices fresh(Clock::system());
    AppServices *services = &fresh;
    ProviderContainer container;
    // The screens' reads go to a throwaway local database, never the machine's store or folder.
    QTemporaryDir documents;
    container.overrideWithValue<std::shared_ptr<SecureStore>>(
        secureStoreProvider, std::make_shared<InMemorySecureStore>());
    container.overrideWithValue<std::shared_ptr<DocumentsFolder>>(
        documentsFolderProvider, std::make_shared<FixedDocumentsFolder>(documents.path()));
    // Any id gives a loaded patient at once, so the routes opened for p1 need no stored row.
    container.overrideFactory(patientByIdProvider, [](Ref &, const QString &id) {
        Patient::Fields fields;
        fields.id = id;
        fields.fullName = u"Sara Khan"_s;
        return AsyncValue<Patient>::data(Patient(fields));
    });
    services->setContainer(&container);
    UserProfile::Fields admin;
    admin.id = u"u1"_s;
    admin.role = UserRole::admin;
    AppRouter router { UserProfile(admin) };
    services->setRouter(&router);

    test::MessageCollector messages;
    {
        QQmlApplicationEngine engine;
        prepareQmlEngine(engine);
        engine.load(rootQmlUrl());
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        settle(window);

        for (const RouteDefinition &route : RouteTable::routes()) {
            if (!route.framed)
                continue; // an admin is sent on from the sign-in pages
            // For example, /patients/:id/history becomes /patients/p1/history.
            const QString path = QString(route.path).replace(u":id"_s, u"p1"_s);
            SCOPED_TRACE(path.toStdString());
            const QVariant extra = route.input == PageInput::patientAndVisit
                ? QVariant(QVariantMap { { u"patient"_s, u"p"_s }, { u"visit"_s, u"v"_s } })
                : QVariant();
            services->go(path, extra);
            settle(window);
            // A redirect by the router would show here as a different location.
            EXPECT_EQ(router.location(), path);
            EXPECT_NE(test::QuickFixture::findIn(window->contentItem(), u"sidebar"_s), nullptr) << "framed";
            // A page with a screen of its own is done; only the others must show the placeholder
            // with the route's title.
            if (!services->screenUrl(route.page).isEmpty())
                continue;
            QQuickItem *title = test::QuickFixture::findIn(window->contentItem(), u"placeholderTitle"_s);
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->property("text").toString(), route.title);
        }

        // Pushed on top of the page the loop opened last, which makes the depth 2. The check after
        // the pop therefore relies on the prescription page being the last framed route in the
        // table.
        services->push(u"/patients/p1/history"_s);
        settle(window);
        ASSERT_EQ(router.depth(), 2);
        services->pop();
        settle(window);
        EXPECT_EQ(router.location(), u"/patients/p1/prescription"_s) << "back to the page below";
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}

} // namespace
} // namespace tovira
