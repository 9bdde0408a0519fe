#include "services/pdf/pdf_text_line.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovira::pdf {
namespace {

// Pictures are drawn this many times finer than the page's points, so they print sharp.
constexpr qreal pictureScale = 8;
constexpr qreal metresPerInch = 0.0254;

struct Piece
{
    QString text;
    bool picture = false;
    int clusters = 0;
};

/// True when the font draws the cluster in outlines: its own characters, or a fallback's that
/// has them (a bitmap-only font, such as colour emoji, has none), or nothing at all.
bool drawnInOutlines(const QString &cluster, const QFont &font, QPaintDevice *device)
{
    QFont own = font;
    own.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetricsF ownMetrics(own, device);
    bool inOwnFont = true;
    for (const char32_t ucs4 : cluster.toUcs4())
        inOwnFont = inOwnFont && ownMetrics.inFontUcs4(ucs4);
    // Blanks and joiners draw nothing in any font.
    const bool inks = std::any_of(cluster.begin(), cluster.end(),
        [](QChar c) { return !c.isSpace() && c.category() != QChar::Other_Format; });
    if (inOwnFont || !inks)
        return true;
    QTextLayout layout(cluster, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes()) {
            // (Such a glyph's bounding box is not reliable either: Qt reports it empty at times.)
            if (raw.pathForGlyph(glyph).isEmpty())
                return false;
        }
    }
    return true;
}

/// The line cut into text and picture pieces; one text piece for a line of plain text.
std::vector<Piece> pieces(const QString &line, const QFont &font, QPaintDevice *device)
{
    const bool plain = std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return { Piece { line, false, 1 } };
    std::vector<Piece> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        const QString cluster = line.mid(start, next - start);
        start = next;
        const bool picture = cluster.front().unicode() >= 0x80 && !drawnInOutlines(cluster, font, device);
        if (out.empty() || out.back().picture != picture)
            out.push_back({ QString(), picture, 0 });
        out.back().text += cluster;
        ++out.back().clusters;
    }
    return out;
}

qreal advanceOf(const Piece &piece, const QFontMetricsF &metrics)
{
    return piece.picture ? piece.clusters * metrics.height() : metrics.horizontalAdvance(piece.text);
}

/// The box of the pixels that are not transparent.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

/// One cluster drawn finely, cut to its ink. Where a glyph's ink falls is taken from the
/// drawing itself: Qt's bounds and advances of bitmap glyphs are not reliable.
QImage clusterPictureAt(
    const QString &cluster, const QFont &font, const QPen &pen, qreal square, qreal ascent)
{
    QImage canvas(
        QSize(int(std::ceil(3 * square)), int(std::ceil(square))), QImage::Format_ARGB32_Premultiplied);
    // The font is set at the picture's own resolution: a scaled painter would draw a bitmap
    // glyph as its (empty) outline.
    const int dotsPerMetre = int(std::lround(72 * pictureScale / metresPerInch));
    canvas.setDotsPerMeterX(dotsPerMetre);
    canvas.setDotsPerMeterY(dotsPerMetre);
    canvas.fill(Qt::transparent);
    {
        QPainter picture(&canvas);
        picture.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        picture.setFont(QFont(font, &canvas));
        picture.setPen(pen);
        picture.drawText(QPointF(square, ascent), cluster);
    }
    const QRect ink = inkOf(canvas);
    return ink.isEmpty() ? QImage() : canvas.copy(ink.left(), 0, ink.width(), canvas.height());
}

/// The cluster's picture, or none when nothing of it could be drawn.
QImage clusterPicture(const QString &cluster, const QFont &font, const QPen &pen, qreal square, qreal ascent)
{
    // A size whose glyphs the font engine cache has already measured for the page can come
    // back empty; a hair's difference in size draws it.
    for (const qreal nudge : { 1.0, 1.01, 0.99 }) {
        QFont sized = font;
        sized.setPointSizeF(font.pointSizeF() * nudge);
        QImage picture = clusterPictureAt(cluster, sized, pen, square, ascent);
        if (!picture.isNull())
            return picture;
    }
    return {};
}

void drawPicture(QPainter &painter, const QPointF &baselineStart, const QString &text)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal square = metrics.height();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qreal x = baselineStart.x();
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        const QString cluster = text.mid(start, next - start);
        start = next;
        const QImage picture = clusterPicture(
            cluster, painter.font(), painter.pen(), square * pictureScale, metrics.ascent() * pictureScale);
        if (!picture.isNull()) {
            // Centred in its square, shrunk to fit when wider.
            const qreal width = std::min(square, picture.width() / pictureScale);
            const qreal height = picture.height() / pictureScale * (width * pictureScale / picture.width());
            const qreal top = baselineStart.y() - metrics.ascent() + (square - height) / 2;
            painter.drawImage(QRectF(x + (square - width) / 2, top, width, height), picture);
        }
        x += square;
    }
}

} // namespace

qreal lineAdvance(const QFont &font, QPaintDevice *device, const QString &line)
{
    const QFontMetricsF metrics(font, device);
    qreal total = 0;
    for (const Piece &part : pieces(line, font, device))
        total += advanceOf(part, metrics);
    return total;
}

void drawTextLine(QPainter &painter, const QPointF &baselineStart, const QString &line)
{
    const std::vector<Piece> parts = pieces(line, painter.font(), painter.device());
    if (parts.size() == 1 && !parts.front().picture) {
        painter.drawText(baselineStart, line);
        return;
    }
    const QFontMetricsF metrics(painter.font(), painter.device());
    qreal x = baselineStart.x();
    for (const Piece &part : parts) {
        const qreal advance = advanceOf(part, metrics);
        const QPointF at(x, baselineStart.y());
        if (part.picture)
            drawPicture(painter, at, part.text);
        else
            painter.drawText(at, part.text);
        x += advance;
    }
}

} // namespace tovira::pdf
