#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

class QQuickItem;
class QQuickWindow;

namespace tovira::test {

/// Reads what a window draws rather than what its controls declare: a text as the style
/// renders it (capitals, shortcut markers), icon glyphs, field labels and overlapping items.
/// Each check answers the problems it found, one readable line each; none means clean.
class RenderedTree
{
public:
    explicit RenderedTree(QQuickWindow *window, QString iconFontFamily);

    /// Every visible item of the window, popups included, depth first.
    [[nodiscard]] QList<QQuickItem *> visibleItems() const;

    /// A label or button text drawn otherwise than its text reads.
    [[nodiscard]] QStringList textProblems() const;
    /// An icon-font text that the font draws as anything but one glyph of its own.
    [[nodiscard]] QStringList iconProblems() const;
    /// A text field or area with no visible label outside it (its placeholder is no label,
    /// it goes once the field holds text); `hintOnly` names fields that carry a hint alone.
    [[nodiscard]] QStringList fieldLabelProblems(const QStringList &hintOnly = {}) const;
    /// Two visible children of one layout or positioner that cover each other.
    [[nodiscard]] QStringList overlapProblems() const;

    /// A scrolling area with more content than room, or a time wheel, that a notch of the mouse
    /// wheel sent through the window over its visible middle does not move, as a user's wheel
    /// would find it. Only the topmost popup's areas are tried while a popup is open. Each area
    /// is put back where it was.
    [[nodiscard]] QStringList wheelProblems() const;
    /// The window's focused field drawn partly outside what the areas that clip it show.
    [[nodiscard]] QStringList focusProblems() const;
    /// A text drawn wider or taller than its item (neither elided nor clipped), so over what
    /// lies beside it.
    [[nodiscard]] QStringList textFitProblems() const;
    /// A right-to-left text that the toolkit drew at the far end of its item: names read from
    /// the start of their row, next to their avatar, as every other text does.
    [[nodiscard]] QStringList farEndProblems() const;
    /// Turns the mouse wheel by one notch over the point (120 up, -120 down), as the window
    /// system would, at the pace of a hand.
    void turnWheel(QPointF scenePoint, int angle) const { _sendNotch(scenePoint, angle); }
    /// True when the window shows all of the item: not scrolled out of, nor cut by, an area.
    [[nodiscard]] bool isShownWhole(const QQuickItem *item) const;

    /// The text an item draws: a text item's text, or a control label's text with its shortcut
    /// marker taken out, each in the capitals its font asks for. Nothing for other items.
    [[nodiscard]] static std::optional<QString> drawnText(const QQuickItem *item);
    [[nodiscard]] static QString capitalised(const QString &text, QFont::Capitalization capitalization);
    /// The text a mnemonic label shows: "&x" draws "x", "&&" draws "&".
    [[nodiscard]] static QString withoutMnemonic(const QString &text);
    /// True when the font draws the name as one glyph (an icon font ligature).
    [[nodiscard]] static bool isOneGlyph(const QString &name, const QFont &font);

private:
    [[nodiscard]] bool _isIcon(const QQuickItem *item) const;
    /// The part of the item that the window shows: its box within every clipping ancestor.
    [[nodiscard]] QRectF _shownRect(const QQuickItem *item) const;
    /// The items a pointer can reach: those of the topmost open popup, or all when none is open.
    [[nodiscard]] QList<QQuickItem *> _reachableItems() const;
    /// Turns the mouse wheel by one notch over the point, as the window system would.
    void _sendNotch(QPointF scenePoint, int angle) const;
    [[nodiscard]] static QString describe(const QQuickItem *item);

    QQuickWindow *_window;
    QString _iconFontFamily;
};

} // namespace tovira::test
