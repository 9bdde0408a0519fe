/*
 * Checks the Qt engine behind the host's engine interface, partly through the controller class and
 * partly through the plain functions that take its handles. A test builds a Project, creates a
 * controller from it with an entry point that opens a small window, and then looks at the size,
 * arguments, plugins, frames or screen resolution. The controller is the root of it all: the
 * engine handle and the window are reached through it.
 */
#include "engine_interface.h"
#include "platform_plugins.h"
#include "qt_engine/qt_view_controller.h"
#include "support/window_at_rest.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira::host {
namespace {

/// An application that opens one plain window, as the clinic application opens its own.
QtEntryPoint windowEntryPoint()
{
    return [] {
        // The window's deleter holds a reference to the QML engine, so the engine outlives the
        // window. The window is deleted first and the engine is released after it.
        auto engine = std::make_shared<QQmlEngine>();
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nWindow { width: 300; height: 200; visible: true;"
                          " Rectangle { anchors.fill: parent; color: \"teal\" } }",
            QUrl());
        // A component that fails to build, or whose root is not a window, gives null here and
        // leads to an empty result.
        auto *window = qobject_cast<QQuickWindow *>(component.create());
        if (!window)
            return QtStartedApplication {};
        auto owner = std::shared_ptr<void>(
            window, [engine](void *created) { delete static_cast<QQuickWindow *>(created); });
        return QtStartedApplication { window, owner };
    };
}

// Keeps the argument array alive next to the project that points into it. The order of the members
// matters, because the project takes the size and address of the vector; a copy would still point
// into the first object's vector.
struct Project
{
    std::vector<const char *> arguments { "two words", "\xc3\xa9" };
    UiEngineProject project { L"data/assets", L"data/icudtl.dat", L"data/app.so", nullptr, arguments.size(),
        arguments.data() };
};

TEST(QtEngine, ViewTakesTheRequestedSizeAndTheArguments)
{
    Project project;
    auto controller = QtViewController::create(640, 480, project.project, windowEntryPoint());
    ASSERT_NE(controller, nullptr);
    const qreal ratio = controller->window()->devicePixelRatio();
    // The size is requested in physical pixels while Qt counts logical ones: at a ratio of 2, 640
    // by 480 becomes 320 by 240.
    EXPECT_EQ(controller->window()->size(), QSize(qRound(640 / ratio), qRound(480 / ratio)));
    EXPECT_EQ(controller->arguments(), (QStringList { u"two words"_s, u"é"_s }));
    EXPECT_EQ(controller->nativeWindow(), reinterpret_cast<void *>(controller->window()->winId()));
    EXPECT_NE(controller->nativeWindow(), nullptr);
}

TEST(QtEngine, NoWindowFromTheEntryPointGivesNoController)
{
    Project project;
    EXPECT_EQ(
        QtViewController::create(640, 480, project.project, [] { return QtStartedApplication {}; }), nullptr);
    EXPECT_EQ(UiViewControllerCreate(640, 480, nullptr), nullptr);
    // Every call takes a missing controller, engine or view without harm.
    UiViewControllerDestroy(nullptr);
    EXPECT_EQ(UiViewControllerGetEngine(nullptr), nullptr);
    EXPECT_EQ(UiViewControllerGetView(nullptr), nullptr);
    EXPECT_EQ(UiViewGetNativeWindow(nullptr), nullptr);
    EXPECT_EQ(UiEngineGetPluginRegistrar(nullptr, "DeepLinksPlugin"), nullptr);
    UiViewControllerForceRedraw(nullptr);
    UiEngineReloadSystemFonts(nullptr);
}

TEST(QtEngine, PluginsRegisterInOrderThroughOneRegistrarPerName)
{
    Project project;
    auto controller = QtViewController::create(640, 480, project.project, windowEntryPoint());
    ASSERT_NE(controller, nullptr);
    UiEngine *engine = controller->engineHandle();
    UiPluginRegistrar *first = UiEngineGetPluginRegistrar(engine, "DeepLinksPlugin");
    // Asking for a registrar is not yet registering. PrintingPlugin is asked for second here but
    // stands fourth in the list below, which follows the order of registration.
    EXPECT_EQ(UiEngineGetPluginRegistrar(engine, "DeepLinksPlugin"), first);
    EXPECT_NE(UiEngineGetPluginRegistrar(engine, "PrintingPlugin"), first);
    registerPlatformPlugins(engine);
    EXPECT_EQ(controller->registeredPlugins(),
        (QStringList { u"DeepLinksPlugin"_s, u"ConnectivityPlugin"_s, u"SecureStoragePlugin"_s,
            u"PrintingPlugin"_s, u"SqlCipherPlugin"_s, u"UrlLauncherPlugin"_s }));
}

void countFrame(void *count)
{
    ++*static_cast<int *>(count);
}

TEST(QtEngine, NextFrameCallbackFiresOncePerRequestAfterADrawnFrame)
{
    Project project;
    auto controller = QtViewController::create(640, 480, project.project, windowEntryPoint());
    ASSERT_NE(controller, nullptr);
    // A window that is not exposed draws no frames, and the callback would never fire.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    int frames = 0;
    UiEngineSetNextFrameCallback(controller->engineHandle(), countFrame, &frames);
    UiViewControllerForceRedraw(reinterpret_cast<UiViewController *>(controller.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames == 1; }, test::patienceMs));

    // Later frames do not call it again until it is set anew: a frame drawn since has not.
    ASSERT_TRUE(test::waitForFrame(controller->window()));
    EXPECT_EQ(frames, 1);
    UiEngineSetNextFrameCallback(controller->engineHandle(), countFrame, &frames);
    controller->forceRedraw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames == 2; }, test::patienceMs));
}

TEST(QtEngine, MonitorDpiIsTheScreensPhysicalDotsPerLogicalInch)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // At 96 logical dots per inch and a ratio of 1.5 this gives 144. A null monitor must give the
    // same value as the primary screen.
    const auto expected
        = static_cast<unsigned int>(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
    EXPECT_EQ(UiEngineMonitorDpi(nullptr), expected);
    EXPECT_EQ(UiEngineMonitorDpi(screen), expected);
}

} // namespace
} // namespace tovira::host
