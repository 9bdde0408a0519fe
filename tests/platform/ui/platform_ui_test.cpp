#include "platform/ui/clipboard.h"
#include "platform/ui/quick_file_picker.h"
#include "platform/ui/url_launcher.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovira;
using namespace Qt::Literals::StringLiterals;

TEST(PickedFile, SizeIsKnownBeforeTheBytesAreRead)
{
    int reads = 0;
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
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("0123456789");
    }
    const auto file = QuickFilePicker::fileAt(QUrl::fromLocalFile(path));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), u"cbc report.PDF"_s);
    EXPECT_EQ(file->size(), 10);
    EXPECT_EQ(file->readBytes(), QByteArray("0123456789"));

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_THROW((void)file->readBytes(), FileReadError);

    EXPECT_FALSE(QuickFilePicker::fileAt(QUrl::fromLocalFile(dir.path()))); // a folder
    EXPECT_FALSE(QuickFilePicker::fileAt(QUrl(u"https://example.com/a.pdf"_s)));
}

TEST(QuickFilePicker, NameFilterTakesEachExtensionInBothCases)
{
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
