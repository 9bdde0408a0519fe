#pragma once

#include "core/theme/dialog_host.h"
#include "core/theme/quick_fixture.h"
#include "core/theme/snack_bar_queue.h"
#include "main/app_services.h"

#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <optional>

namespace tovira::test {

/// What a screen test asks of the page it loaded offscreen: the texts shown, the shared
/// dialog's request and the snack bar; QML warnings are collected while screens are on.
class ScreenProbe
{
protected:
    void startScreens()
    {
        fixture.emplace();
        warnings().clear();
        previousHandler = qInstallMessageHandler(&ScreenProbe::collect);
        chained() = previousHandler;
    }
    void stopScreens()
    {
        qInstallMessageHandler(previousHandler);
        fixture.reset();
    }
    /// Loads one screen element filling the window.
    QObject *loadScreen(const QString &element, int width = 1280, int height = 720)
    {
        if (!fixture->load(
                element + QStringLiteral(" { objectName: \"screenUnderTest\"; anchors.fill: parent }"), width,
                height))
            return nullptr;
        fixture->settle();
        return fixture->find<QObject>("screenUnderTest");
    }
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *item = fixture->findItem(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    [[nodiscard]] bool visible(const char *name) const
    {
        auto *item = fixture->findItem(name);
        return item && item->isVisible();
    }
    /// The open shared dialog's request, once one is open.
    [[nodiscard]] static QVariantMap openDialog()
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        (void)waitUntil([&] { return !dialogs->current().isEmpty(); });
        return dialogs->current();
    }
    /// Whether the shared dialog's request asks `title`, saying `message`.
    static void expectRequest(const QVariantMap &request, const QString &title, const QString &message)
    {
        EXPECT_EQ(request.value(QStringLiteral("title")).toString(), title);
        EXPECT_EQ(request.value(QStringLiteral("message")).toString(), message);
    }
    /// Accepts or dismisses the shared dialog's request.
    static void answer(const QVariantMap &request, bool yes)
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        const int id = request.value(QStringLiteral("id")).toInt();
        yes ? dialogs->accept(id) : dialogs->dismiss(id);
    }
    /// The snack bar's message now showing.
    [[nodiscard]] static QString snack() { return AppServices::instance()->snackBar()->message(); }

    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type >= QtWarningMsg)
            warnings().append(message);
        // On to the test run's own handler, which fails the test on a QML warning.
        if (chained())
            chained()(type, context, message);
    }
    static QtMessageHandler &chained()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    std::optional<QuickFixture> fixture;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace tovira::test
