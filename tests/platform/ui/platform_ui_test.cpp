/*
 * Checks the desktop helpers for files, links and the clipboard, from plain value checks up to a
 * file dialog driven inside a QML window. A picked file knows its name and size at once and reads
 * its bytes on demand, which the tests show by counting reads and by deleting the file. The last
 * test needs a GUI application with a working event loop: it opens the picker, waits on the
 * dialog's properties, sends wheel events and ends the pick through reject().
 */
#include "platform/ui/clipboard.h"
#include "platform/ui/quick_file_picker.h"
#include "platform/ui/url_launcher.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(PickedFile, SizeIsKnownBeforeTheBytesAreRead)
{
    int reads = 0;
    // The stated size and the four bytes from the reader differ on purpose of the check: size()
    // can only be the value passed in.
    const PickedFile file(u"scan.pdf"_s, 20971521, [&reads] {
        ++reads;
        return QByteArray("%PDF");
    });
    EXPECT_EQ(file.name(), u"scan.pdf"_s);
    EXPECT_EQ(file.size(), 20971521);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(file.readBytes(), QByteArray("%PDF"));
    EXPECT_EQ(reads, 1);
}

TEST(QuickFilePicker, PickedLocalFileReadsLazilyAndReportsAVanishedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"cbc report.PDF"_s);
    {
        // Leaving the block closes the file and flushes its bytes before fileAt() looks at the
        // size.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("0123456789");
    }
    const auto file = QuickFilePicker::fileAt(QUrl::fromLocalFile(path));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), u"cbc report.PDF"_s);
    EXPECT_EQ(file->size(), 10);
    EXPECT_EQ(file->readBytes(), QByteArray("0123456789"));

    // The file goes after it was picked but before this second read. An exception is needed here,
    // since an empty array would look like an empty file.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW((void)file->readBytes(), FileReadError);

    EXPECT_FALSE(QuickFilePicker::fileAt(QUrl::fromLocalFile(dir.path()))); // a folder
    EXPECT_FALSE(QuickFilePicker::fileAt(QUrl(u"https://example.com/a.pdf"_s)));
}

TEST(QuickFilePicker, NameFilterTakesEachExtensionInBothCases)
{
    // Each extension is listed in lower and upper case, in the order given, for file systems that
    // tell the two apart. No extensions means no restriction.
    EXPECT_EQ(QuickFilePicker::nameFilters({ u"pdf"_s, u"jpg"_s }),
        QStringList { u"Files (*.pdf *.PDF *.jpg *.JPG)"_s });
    EXPECT_EQ(QuickFilePicker::nameFilters({}), QStringList { u"All files (*)"_s });
}

TEST(DesktopUrlLauncher, OpensOnlyWebAddresses)
{
    struct Case
    {
        QString url;
        bool allowed;
    };
    const Case cases[] = {
        { u"https://storage.example.com/lab-reports/a.pdf?token=x"_s, true },
        { u"http://downloads.example.com/tovira-setup.exe"_s, true },
        { u"HTTPS://EXAMPLE.COM/"_s, true },
        { u"file:///C:/Windows/System32/calc.exe"_s, false },
        { u"javascript:alert(1)"_s, false },
        { u"ms-settings:privacy"_s, false },
        { u"https://"_s, false },
        { u""_s, false },
    };
    DesktopUrlLauncher launcher;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(DesktopUrlLauncher::isAllowed(QUrl(c.url)), c.allowed);
        // Only refused addresses go to openUrl(); an allowed one would open a browser on the
        // machine that runs the tests.
        if (!c.allowed) {
            EXPECT_FALSE(launcher.openUrl(QUrl(c.url)));
        }
    }
}

TEST(SystemClipboard, HoldsTheTextPutOnIt)
{
    SystemClipboard clipboard;
    clipboard.setText(u"INV-7Q2K"_s);
    EXPECT_EQ(clipboard.text(), u"INV-7Q2K"_s);
}

TEST(QuickFilePicker, WheelMovesTheFileListByRowsAndTheDialogStillCloses)
{
    const test::DocumentsOfFiles documents(60);
    ASSERT_TRUE(documents.isValid());

    // Qt Quick Controls takes its style when the first controls are loaded, so this has to come
    // before loadData().
    QQuickStyle::setStyle(u"Material"_s);
    QQmlApplicationEngine engine;
    // Over a modal dialog, as the lab-report upload opens it.
    engine.loadData("import QtQuick\nimport QtQuick.Controls\nApplicationWindow { width: 1000; height: 700; "
                    "visible: true; Dialog { parent: Overlay.overlay; modal: true; width: 600; height: 500; "
                    "visible: true } }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([] { return QGuiApplication::focusWindow() != nullptr; }));

    QuickFilePicker picker(&engine);
    std::optional<bool> picked;
    auto picking = [&]() -> QCoro::Task<void> {
        auto pickingFile = picker.pickFile({ u"pdf"_s });
        picked = (co_await std::move(pickingFile)).has_value();
    };
    // The coroutine starts at once and suspends while the dialog is open. It reads the lambda's
    // captures when it resumes, so `picking` has to outlive it as well as `picked`.
    auto running = picking();

    QObject *list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            list = window->findChild<QObject *>(u"fileDialogListView"_s);
            // The list exists before its files are in. Waiting for 200 pixels of overflow leaves
            // room for the scroll of at least 100 checked below.
            return list && list->property("contentHeight").toReal() > list->property("height").toReal() + 200;
        },
        5000));
    auto *item = qobject_cast<QQuickItem *>(list);
    ASSERT_NE(item, nullptr);
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // An angle of 120 is one notch of a common wheel, and the minus sign scrolls down. The event
    // goes to the window, so its position must be in scene coordinates for the list to receive it.
    QWheelEvent notch(middle, window->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &notch);
    EXPECT_TRUE(test::waitUntil([&] {
        // A list view's origin can shift as its items are laid out, so the distance scrolled is
        // contentY less originY, not contentY alone.
        return list->property("contentY").toReal() - list->property("originY").toReal() >= 100.0;
    })) << "one notch moves the list by rows";
    // Ten notches up against one down, so the list has to stop at its upper bound.
    QWheelEvent back(middle, window->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, 10 * 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &back);
    EXPECT_TRUE(test::waitUntil([&] {
        return qAbs(list->property("contentY").toReal() - list->property("originY").toReal()) < 0.5;
    })) << "the list stops at its top";

    // The dialog's own popup closes it, as its Cancel button would.
    for (QObject *up = list; up; up = up->parent()) {
        // Stops at the nearest ancestor that has reject(). The outer Dialog has that method too,
        // and closing it instead would not be the Cancel being tested.
        if (up->metaObject()->indexOfMethod("reject()") >= 0) {
            QMetaObject::invokeMethod(up, "reject");
            break;
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return picked.has_value(); }));
    // A cancelled pick still completes, with no file: `picked` is set and holds false, whereas an
    // empty `picked` would mean that the dialog is still open.
    EXPECT_FALSE(*picked);
}
