/*
 * Walks the items a window is showing and reports, one readable line per problem, what a user
 * would see go wrong: altered or overflowing text, missing icon glyphs, unlabelled fields,
 * overlapping layout children, areas that ignore the wheel. An empty list means that nothing was
 * found. Positions are compared in scene coordinates, so items from different branches of the tree
 * can be measured against each other. The items are collected anew at each call. The wheel check
 * is the one that acts on the window: it sends events, runs the event loop while it waits, and
 * then puts the positions back.
 */
#include "support/rendered_tree.h"
#include "support/wait_until.h"

#include "core/theme/scroll_reveal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {

namespace {

// Lists a parent before its children. A hidden or fully transparent item ends the walk for its
// whole subtree, because a child at opacity 1 under a parent at opacity 0 is not drawn either.
void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return;
    out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, out);
}

// For a rotated or scaled item this is the upright rectangle around it in the scene, not its own
// width and height.
QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// An item counts as inside itself. The wheel check relies on that to find the area it turns among
// the areas it watches.
bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

qreal number(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
}

// Starts at the parent, so it tells whether something else encloses the item. The flickable that a
// tumbler is built on is thereby left to the tumbler's own check.
bool isInsideWheel(const QQuickItem *item)
{
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickTumbler"))
            return true;
    }
    return false;
}

/// A vertical area with more content than room, and where it can go.
struct Scroll
{
    // Becomes null when a view drops the area, so that putting positions back can pass over it.
    QPointer<QQuickItem> area;
    // The contentY read before a notch is sent; movement is measured from it and it is restored
    // afterwards.
    qreal at;
    qreal first;
    qreal last;
};

// Works out the range of contentY with the margins included. With an origin of 0, margins of 10,
// content of 500 and a height of 300, the range is -10 to 210. A range of 1 px or less counts as
// nothing to scroll.
std::optional<Scroll> scrollOf(QQuickItem *item)
{
    if (!item->inherits("QQuickFlickable") || item->inherits("QQuickPathView") || isInsideWheel(item))
        return std::nullopt;
    const qreal first = number(item, "originY") - number(item, "topMargin");
    const qreal last = number(item, "originY") + number(item, "contentHeight") + number(item, "bottomMargin")
        - item->height();
    if (last - first <= 1)
        return std::nullopt;
    return Scroll { item, number(item, "contentY"), first, last };
}

/// A popup too small to hold an area (a tool tip) does not count as the one on top.
constexpr qreal smallestPopup = 120;

} // namespace

RenderedTree::RenderedTree(QQuickWindow *window, QString iconFontFamily)
    : _window(window)
    , _iconFontFamily(std::move(iconFontFamily))
{
}

QList<QQuickItem *> RenderedTree::visibleItems() const
{
    QList<QQuickItem *> items;
    if (_window)
        collect(_window->contentItem(), items);
    return items;
}

// Repeats on the string what the font does only while drawing, so that the result can be compared
// with the declared text.
QString RenderedTree::capitalised(const QString &text, QFont::Capitalization capitalization)
{
    switch (capitalization) {
    case QFont::AllUppercase:
    case QFont::SmallCaps:
        return text.toUpper();
    case QFont::AllLowercase:
        return text.toLower();
    case QFont::Capitalize: {
        QString out = text;
        bool start = true;
        for (QChar &c : out) {
            if (start && c.isLetter())
                c = c.toUpper();
            // Only a letter straight after a space or at the very start is raised: "ab cd" gives
            // "Ab Cd", while "3rd" stays as it is because the digit has already ended the start of
            // the word.
            start = c.isSpace();
        }
        return out;
    }
    case QFont::MixedCase:
        break;
    }
    return text;
}

QString RenderedTree::withoutMnemonic(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the ampersand and keeps the character after it, even another ampersand: "Save &&
        // &Quit" gives "Save & Quit". One at the very end has nothing to mark and is kept.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

// No value means that the item is not a text at all, which differs from a text that is empty.
// Ampersands are taken out only for icon labels, since a plain text item draws them.
std::optional<QString> RenderedTree::drawnText(const QQuickItem *item)
{
    const bool text = isTextItem(item);
    const bool mnemonicLabel = item->inherits("QQuickIconLabel");
    if (!text && !mnemonicLabel)
        return std::nullopt;
    const QString declared = item->property("text").toString();
    const auto font = item->property("font").value<QFont>();
    return capitalised(mnemonicLabel ? withoutMnemonic(declared) : declared, font.capitalization());
}

// Shapes the name as one line, as the text item would. An icon font with ligatures turns a whole
// name into a single glyph; a name it does not know falls apart into several. An empty name gives
// no glyph and fails too.
bool RenderedTree::isOneGlyph(const QString &name, const QFont &font)
{
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    bool ownFont = true;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        glyphs += run.glyphIndexes().size();
        // Qt fills in missing characters from other fonts, so a single glyph alone does not prove
        // that the icon font supplied it.
        ownFont = ownFont && run.rawFont().familyName() == font.family();
    }
    return glyphs == 1 && ownFont;
}

QString RenderedTree::describe(const QQuickItem *item)
{
    QString name = item->objectName();
    // An item without a name borrows that of its nearest named ancestor, and the loop ends as soon
    // as one is found. A text in a button named "save" reads: QQuickText in save "OK".
    for (const QQuickItem *p = item->parentItem(); name.isEmpty() && p; p = p->parentItem())
        name = p->objectName().isEmpty() ? QString() : u"in "_s + p->objectName();
    const QString text = item->property("text").toString();
    return QString::fromLatin1(item->metaObject()->className()) + u" "_s + name
        + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
}

QStringList RenderedTree::textProblems() const
{
    QStringList problems;
    for (const QQuickItem *item : visibleItems()) {
        const std::optional<QString> drawn = drawnText(item);
        if (!drawn || _isIcon(item))
            continue;
        const QString declared = item->property("text").toString();
        // A difference comes from the font's capitalisation or from a swallowed ampersand: an icon
        // label declared as "ID & name" draws "ID  name". Icons were passed over above, as their
        // text is a glyph name rather than words.
        if (*drawn != declared)
            problems.append(describe(item) + u" draws \""_s + *drawn + u'"');
    }
    return problems;
}

bool RenderedTree::_isIcon(const QQuickItem *item) const
{
    return isTextItem(item) && item->property("font").value<QFont>().family() == _iconFontFamily;
}

QStringList RenderedTree::iconProblems() const
{
    QStringList problems;
    for (const QQuickItem *item : visibleItems()) {
        if (!_isIcon(item))
            continue;
        const QString name = item->property("text").toString();
        if (!isOneGlyph(name, item->property("font").value<QFont>()))
            problems.append(describe(item) + u" is no glyph of the icon font"_s);
    }
    return problems;
}

QStringList RenderedTree::fieldLabelProblems(const QStringList &hintOnly) const
{
    const QList<QQuickItem *> items = visibleItems();
    QStringList problems;
    for (const QQuickItem *field : items) {
        // Only the field controls: their inner editors, spin boxes and the text of a drop-down
        // (which its own label names) are no fields of their own.
        const bool control = field->inherits("QQuickTextField") || field->inherits("QQuickTextArea");
        const bool inDropDown = field->parentItem() && field->parentItem()->inherits("QQuickComboBox");
        // Fields named in hintOnly are allowed to go without a label.
        if (!control || inDropDown || hintOnly.contains(field->objectName()))
            continue;
        const QRectF box = sceneRect(field);
        bool labelled = false;
        for (const QQuickItem *text : items) {
            // A text inside the field, such as its placeholder, does not count as its label.
            if (!isTextItem(text) || isInside(text, field) || text->property("text").toString().isEmpty())
                continue;
            const QRectF r = sceneRect(text);
            // The label must end at most 24 px above the field and share some of its width; 1 px
            // of overlap is forgiven for rounding. With the field's top at 100, a label ending at
            // 80 counts and one ending at 70 does not.
            const bool above = r.bottom() <= box.top() + 1 && box.top() - r.bottom() <= 24
                && r.right() > box.left() && r.left() < box.right();
            // The same rule turned sideways: the label stands to the left of the field and shares
            // some of its height.
            const bool before = r.right() <= box.left() + 1 && box.left() - r.right() <= 24
                && r.bottom() > box.top() && r.top() < box.bottom();
            if (above || before) {
                labelled = true;
                break;
            }
        }
        if (!labelled)
            problems.append(describe(field) + u" has no visible label"_s);
    }
    return problems;
}

QStringList RenderedTree::overlapProblems() const
{
    QStringList problems;
    for (const QQuickItem *layout : visibleItems()) {
        // Layouts and positioners both place their children side by side; a stack does not.
        if (!(layout->inherits("QQuickLayout") || layout->inherits("QQuickBasePositioner"))
            || layout->inherits("QQuickStackLayout"))
            continue;
        QList<QQuickItem *> children;
        for (QQuickItem *child : layout->childItems()) {
            if (child->isVisible() && child->width() > 0 && child->height() > 0)
                children.append(child);
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            // Each pair of direct children is compared once. A nested layout is an item of the
            // outer list as well, so its own children get their turn there.
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRectF overlap = sceneRect(children.at(i)).intersected(sceneRect(children.at(j)));
                // Neighbours that touch, or that share a sliver of up to 1 px after rounding, are
                // not reported.
                if (overlap.width() > 1 && overlap.height() > 1)
                    problems.append(describe(children.at(i)) + u" overlaps "_s + describe(children.at(j)));
            }
        }
    }
    return problems;
}

// Cuts the item's box by each ancestor that clips and then by the window. The result is empty when
// nothing of the item is in sight.
QRectF RenderedTree::_shownRect(const QQuickItem *item) const
{
    QRectF shown = sceneRect(item);
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->clip())
            shown = shown.intersected(sceneRect(p));
    }
    return shown.intersected(QRectF(0, 0, _window->width(), _window->height()));
}

// With a large enough popup open, answers only the topmost one and its content; otherwise
// everything visible in the window.
QList<QQuickItem *> RenderedTree::_reachableItems() const
{
    QQuickItem *top = nullptr;
    for (QQuickItem *overlay : _window->contentItem()->childItems()) {
        if (!overlay->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *popup : overlay->childItems()) {
            if (!popup->inherits("QQuickPopupItem") || !popup->isVisible() || popup->opacity() <= 0.0
                || popup->width() < smallestPopup || popup->height() < smallestPopup)
                continue;
            // At equal z the later child is drawn on top, hence the comparison that lets a later
            // popup replace an earlier one.
            if (!top || popup->z() >= top->z())
                top = popup;
        }
    }
    if (!top)
        return visibleItems();
    QList<QQuickItem *> items;
    collect(top, items);
    return items;
}

// The angle is in eighths of a degree: 120 is one notch of 15 degrees, and a negative value
// scrolls towards the end. The clock is shared by all calls, so that timestamps never run
// backwards from one notch to the next.
void RenderedTree::_sendNotch(QPointF scenePoint, int angle) const
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    QWheelEvent notch(scenePoint, _window->mapToGlobal(scenePoint), QPoint(), QPoint(0, angle), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // Areas read the pace of the wheel from the events' times, as from the window system's.
    notch.setTimestamp(ulong(clock.elapsed()) + 1000);
    QCoreApplication::sendEvent(_window, &notch);
}

QStringList RenderedTree::wheelProblems() const
{
    QStringList problems;
    // Views make and drop their cells as they move: an item seen before a turn may be gone after.
    QList<QPointer<QQuickItem>> reachable;
    for (QQuickItem *each : _reachableItems())
        reachable.append(each);
    for (const QPointer<QQuickItem> &item : std::as_const(reachable)) {
        if (!item || !item->isVisible())
            continue;
        const bool wheel = item->inherits("QQuickTumbler");
        const std::optional<Scroll> scroll = scrollOf(item);
        if (!wheel && !scroll)
            continue;
        const QRectF shown = _shownRect(item);
        // Too little is in sight to aim at; an empty rectangle would give a centre that lies on
        // nothing.
        if (shown.width() < 8 || shown.height() < 8)
            continue;
        if (wheel) {
            // Down by one, or up from the last place of a wheel that does not wrap round.
            const int before = item->property("currentIndex").toInt();
            // With 5 places and no wrapping, index 4 is the last, so that wheel is turned up
            // instead of down.
            const bool atEnd
                = !item->property("wrap").toBool() && before == item->property("count").toInt() - 1;
            _sendNotch(shown.center(), atEnd ? 120 : -120);
            // The index may change only after an animation, so the event loop runs until it does
            // or the patience is used up.
            if (!QTest::qWaitFor(
                    [&] { return item->property("currentIndex").toInt() != before; }, test::patienceMs))
                problems.append(describe(item) + u" does not turn under the mouse wheel"_s);
            item->setProperty("currentIndex", before);
            continue;
        }
        // The area, or an area inside it under the pointer, moves; towards its end unless it
        // is there already.
        QList<Scroll> areas;
        // Covers the area itself and any scrollable area within it, because an inner one under the
        // pointer may take the notch. Their positions are recorded before it is sent.
        for (const QPointer<QQuickItem> &inner : std::as_const(reachable)) {
            if (inner && isInside(inner, item)) {
                if (const std::optional<Scroll> each = scrollOf(inner))
                    areas.append(*each);
            }
        }
        // With the end at 400, an area at 399.5 counts as being there and is turned back up; one
        // at 300 is turned down.
        const int angle = scroll->at < scroll->last - 1 ? -120 : 120;
        _sendNotch(shown.center(), angle);
        const bool moved = QTest::qWaitFor(
            [&] {
                return std::any_of(areas.cbegin(), areas.cend(),
                    [](const Scroll &a) { return a.area && qAbs(number(a.area, "contentY") - a.at) > 0.5; });
            },
            test::patienceMs);
        if (!moved) {
            problems.append(describe(item)
                + u" shows %1 of %2 px and does not move under the mouse wheel"_s.arg(qRound(item->height()))
                      .arg(qRound(number(item, "contentHeight"))));
        }
        for (const Scroll &a : std::as_const(areas)) {
            if (!a.area)
                continue;
            // A flick still running would move the content away again after contentY is put back,
            // so it is stopped first.
            QMetaObject::invokeMethod(a.area, "cancelFlick");
            a.area->setProperty("contentY", a.at);
        }
    }
    return problems;
}

// Allows 1 px in each direction for rounding.
bool RenderedTree::isShownWhole(const QQuickItem *item) const
{
    const QRectF box = sceneRect(item);
    const QRectF shown = _shownRect(item);
    return item->isVisible() && shown.width() >= box.width() - 1 && shown.height() >= box.height() - 1;
}

QStringList RenderedTree::focusProblems() const
{
    QQuickItem *focused = _window->activeFocusItem();
    // Only what ScrollReveal counts as a field is judged; focus on another kind of item, or on
    // none, is no problem.
    if (!focused || !focused->isVisible() || !ScrollReveal::isField(focused))
        return {};
    if (isShownWhole(focused))
        return {};
    return { describe(focused)
        + u" has the focus but only %1 of its %2 px are shown"_s.arg(qRound(_shownRect(focused).height()))
              .arg(qRound(focused->height())) };
}

QStringList RenderedTree::textFitProblems() const
{
    QStringList problems;
    const QList<QQuickItem *> items = visibleItems();
    for (const QQuickItem *text : items) {
        // A text that clips cannot paint outside its box, so it has nothing to run over.
        if (!isTextItem(text) || _isIcon(text) || text->clip() || text->property("text").toString().isEmpty())
            continue;
        const qreal roomX = text->width() - number(text, "leftPadding") - number(text, "rightPadding");
        const qreal roomY = text->height() - number(text, "topPadding") - number(text, "bottomPadding");
        // Compares the laid-out size with the room left inside the padding. A width of 100 with
        // paddings of 4 and 4 leaves 92, so content of 110 runs 18 px past; up to 2 px is
        // tolerated.
        const qreal pastX = number(text, "contentWidth") - roomX;
        const qreal pastY = number(text, "contentHeight") - roomY;
        if (pastX <= 2 && pastY <= 2)
            continue;
        // The strips where the text runs past its box, and what it is drawn over there.
        const QRectF box = sceneRect(text);
        const int align = text->property("effectiveHorizontalAlignment").toInt();
        QList<QRectF> past;
        if (pastX > 2) {
            // Centred text runs out on both sides, so 18 px too many makes a strip of 9 on each.
            // Right-aligned text runs out to the left with the full 18, and otherwise it runs out
            // to the right.
            const qreal each = (align & Qt::AlignHCenter) ? pastX / 2 : pastX;
            if ((align & Qt::AlignRight) || (align & Qt::AlignHCenter))
                past.append(QRectF(box.left() - each, box.top(), each, box.height()));
            if (!(align & Qt::AlignRight))
                past.append(QRectF(box.right(), box.top(), each, box.height()));
        }
        if (pastY > 2)
            past.append(QRectF(box.left(), box.bottom(), box.width(), pastY));
        QString over;
        const QQuickItem *parent = text->parentItem();
        const QList<QQuickItem *> siblings = parent ? parent->childItems() : QList<QQuickItem *>();
        for (const QQuickItem *sibling : siblings) {
            // Siblings are searched only to name what the text is drawn over; the first one hit is
            // enough, and the problem is reported without one too.
            if (sibling == text || !sibling->isVisible() || sibling->width() <= 0 || sibling->height() <= 0)
                continue;
            const QRectF other = sceneRect(sibling);
            const bool hit = std::any_of(past.cbegin(), past.cend(), [&](const QRectF &strip) {
                const QRectF overlap = strip.intersected(other);
                return overlap.width() > 1 && overlap.height() > 1;
            });
            if (hit) {
                over = u" over "_s + describe(sibling);
                break;
            }
        }
        problems.append(describe(text)
            + u" is drawn %1 px wider and %2 px taller than its item"_s.arg(qRound(std::max<qreal>(0, pastX)))
                  .arg(qRound(std::max<qreal>(0, pastY)))
            + over);
    }
    return problems;
}

QStringList RenderedTree::farEndProblems() const
{
    QStringList problems;
    for (const QQuickItem *text : visibleItems()) {
        if (!isTextItem(text))
            continue;
        const QString written = text->property("text").toString();
        if (written.isEmpty() || !written.isRightToLeft())
            continue;
        // Left to itself the toolkit turns such a text to the right; this window runs left to
        // right, so a text drawn there is at the far end.
        const int drawn = text->property("effectiveHorizontalAlignment").toInt();
        // The empty room left in the row. A text of 80 in a width of 300 leaves 220 and visibly
        // sits at one end, while one that fills its row has no far end to be at.
        const qreal slack = text->width() - number(text, "leftPadding") - number(text, "rightPadding")
            - number(text, "contentWidth");
        if ((drawn & Qt::AlignRight) && slack > 2)
            problems.append(describe(text) + u" is drawn at the far end of its row"_s);
    }
    return problems;
}

} // namespace tovira::test
