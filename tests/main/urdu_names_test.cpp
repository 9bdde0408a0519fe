#include "core/theme/app_theme.h"
#include "core/theme/quick_fixture.h"

#include <QGlyphRun>
#include <QImage>
#include <QQuickItem>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Names as a clinic in Pakistan registers them; ہ (U+06C1) and ے (U+06D2) are Urdu's own letters.
const QString urduNames[] = { u"محمد عارف شاہ"_s, u"عائشہ بی بی"_s, u"زاہدہ پروین"_s, u"علی رضا"_s };

/// How many pixels of the image are dark: the ink of black text on the light window.
int inked(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    }
    return dark;
}

/// A text item in the application's own typeface, as every screen draws names.
class UrduNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(fixture.load(u"Label { objectName: \"name\"; font.family: AppTheme.fontFamily; "
                               "font.pixelSize: 32; color: \"black\"; x: 20; y: 20 }"_s,
                      400, 120),
            nullptr);
        label = fixture.find<QQuickItem>("name");
        ASSERT_NE(label, nullptr);
    }

    /// What the item draws for the text, cut to its own box.
    QImage drawn(const QString &text)
    {
        label->setProperty("text", text);
        fixture.settle();
        const QRectF box = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        return fixture.window()->grabWindow().copy(box.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
    }

    test::QuickFixture fixture;
    QQuickItem *label = nullptr;
};

TEST_F(UrduNames, EveryLetterDrawsItsOwnGlyphAndNotTheMissingGlyphBox)
{
    // No font has a glyph for the last code point of plane 16: what it draws is the box.
    const QImage box = drawn(QString::fromUcs4(U"\U0010FFFD"));
    for (const QString &name : urduNames) {
        for (const QChar letter : name) {
            if (letter.isSpace())
                continue;
            SCOPED_TRACE(QString(letter).toStdString() + " of " + name.toStdString());
            const QImage image = drawn(letter);
            EXPECT_NE(image, box) << "drawn as the missing-glyph box";
            EXPECT_GT(inked(image), 0) << "nothing drawn";
        }
    }
}

TEST_F(UrduNames, EachWordIsShapedInOneFontThatHasEveryLetter)
{
    const QFont font = label->property("font").value<QFont>();
    for (const QString &name : urduNames) {
        for (const QString &word : name.split(u' ')) {
            SCOPED_TRACE(word.toStdString() + " of " + name.toStdString());
            QTextLayout layout(word, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QStringList families;
            for (const QGlyphRun &run : layout.glyphRuns()) {
                // Glyph 0 is a font's missing-glyph box.
                for (const quint32 glyph : run.glyphIndexes())
                    EXPECT_NE(glyph, 0u)
                        << "a letter has no glyph in " << run.rawFont().familyName().toStdString();
                if (!families.contains(run.rawFont().familyName()))
                    families.append(run.rawFont().familyName());
            }
            // Letters taken from two fonts do not join as one word.
            EXPECT_EQ(families.size(), 1) << families.join(u", "_s).toStdString();
        }
    }
}

} // namespace
} // namespace tovira
