#pragma once

#include <QPointF>
#include <QString>

class QFont;
class QPainter;
class QPaintDevice;

namespace tovira::pdf {

// A PDF carries outline fonts only: a character whose font has no outlines (a colour emoji in
// an item name) would be embedded as an empty glyph and print as a blank, and Qt measures such
// glyphs inconsistently. These two draw and measure such characters as pictures, one square of
// the line's height each; every other text stays text, measured and drawn as before.

/// The width of one line of text in the font on the device.
[[nodiscard]] qreal lineAdvance(const QFont &font, QPaintDevice *device, const QString &line);

/// Draws one line of text in the painter's font and pen, from the start of its baseline.
void drawTextLine(QPainter &painter, const QPointF &baselineStart, const QString &line);

} // namespace tovira::pdf
