#pragma once

#include "core/utils/clock.h"
#include "main/app_entry.h"
#include "main/app_services.h"
#include "support/window_at_rest.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tovira::test {

/// Loads QML text into a Material window of a given size and finds its controls by objectName.
class QuickFixture
{
public:
    QuickFixture()
    {
        if (QQuickStyle::name() != QStringLiteral("Material"))
            QQuickStyle::setStyle(QStringLiteral("Material"));
        _engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*_engine);
    }
    ~QuickFixture()
    {
        _engine.reset();
        _services.reset();
    }

    /// `body` goes inside an ApplicationWindow that imports the usual modules and Tovira.
    QQuickWindow *load(const QString &body, int width = 1280, int height = 720, bool dark = false)
    {
        const QString source
            = QStringLiteral("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                             "import Tovira\nApplicationWindow { width: %1; height: %2; visible: true\n"
                             "Material.theme: %3\n")
                  .arg(width)
                  .arg(height)
                  .arg(dark ? QStringLiteral("Material.Dark") : QStringLiteral("Material.Light"))
            + body + QStringLiteral("\n}");
        _engine->loadData(source.toUtf8());
        return _adoptWindow();
    }

    /// Loads the application's root file.
    QQuickWindow *loadRoot()
    {
        _engine->load(rootQmlUrl());
        return _adoptWindow();
    }

    [[nodiscard]] QQuickWindow *window() const { return _window; }

    template<typename T = QQuickItem>
    T *find(const char *objectName) const
    {
        if (!_window)
            return nullptr;
        return _window->findChild<T *>(QString::fromLatin1(objectName));
    }

    /// Walks the visual tree (popups and view delegates included), for items findChild misses.
    [[nodiscard]] QQuickItem *findItem(const char *objectName) const
    {
        return _window ? findIn(_window->contentItem(), QString::fromLatin1(objectName)) : nullptr;
    }

    /// The first item of that name in the visual tree below `item`, itself included.
    [[nodiscard]] static QQuickItem *findIn(QQuickItem *item, const QString &name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }

    /// A real mouse click at the item's centre, so disabled or covered controls do not react.
    void click(QQuickItem *item) const
    {
        ASSERT_NE(item, nullptr);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
        QCoreApplication::processEvents();
    }

    /// Waits for bindings and polish to settle: what is queued runs, and a frame is drawn after
    /// it; twice, for what the first frame's polish set going.
    void settle() const
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            if (_window)
                (void)waitForFrame(_window);
        }
    }

    /// Waits until nothing on the window is in a transition or loading (see isAtRest()).
    [[nodiscard]] bool waitForRest() const { return _window && test::waitForRest(_window); }

private:
    QQuickWindow *_adoptWindow()
    {
        if (_engine->rootObjects().isEmpty())
            return nullptr;
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().constFirst());
        if (_window)
            (void)QTest::qWaitForWindowExposed(_window);
        return _window;
    }

    // Fresh services for each fixture, made before the engine reads them and gone after it.
    std::unique_ptr<AppServices> _services = std::make_unique<AppServices>(Clock::system());
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

} // namespace tovira::test
