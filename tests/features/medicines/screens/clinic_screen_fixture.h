#pragma once

#include "repositories/clinic_operations_fixture.h"

#include "core/theme/dialog_host.h"
#include "core/theme/quick_fixture.h"
#include "core/theme/snack_bar_queue.h"

#include <QQuickItem>
#include <QStringList>

#include <optional>

namespace tovira::test {

/// A clinic operations page loaded offscreen over the signed-in clinic's encrypted database;
/// QML warnings are collected.
class ClinicScreenTest : public ClinicOperationsTest
{
protected:
    void SetUp() override
    {
        ClinicOperationsTest::SetUp();
        fixture.emplace();
        AppServices::instance()->setContainer(&container);
        warnings().clear();
        previousHandler = qInstallMessageHandler(&ClinicScreenTest::collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        fixture.reset();
        ClinicOperationsTest::TearDown();
    }
    /// Loads one screen element filling the window.
    QObject *load(const QString &screen)
    {
        if (!fixture->load(screen + u" { objectName: \"screenUnderTest\"; anchors.fill: parent }"_s))
            return nullptr;
        fixture->settle();
        return fixture->find<QObject>("screenUnderTest");
    }
    /// The screen's C++ side, the first child of that type.
    template<class View>
    View *view() const
    {
        return fixture->find<QObject>("screenUnderTest")->findChild<View *>();
    }
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *item = fixture->findItem(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    /// The open shared dialog's request, once one is open.
    [[nodiscard]] QVariantMap openDialog() const
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        (void)QTest::qWaitFor([&] { return !dialogs->current().isEmpty(); }, 2000);
        return dialogs->current();
    }
    [[nodiscard]] static QString snack() { return AppServices::instance()->snackBar()->message(); }

    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type >= QtWarningMsg)
            warnings().append(message);
    }

    std::optional<QuickFixture> fixture;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace tovira::test
