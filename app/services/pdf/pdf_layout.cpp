/*
 * Implements the layout nodes and the functions that create them. Widths travel down the tree and
 * heights come back up: a parent asks its children for natural widths, decides what each one gets,
 * reads the height at that width and paints the child in a box of that size. Measuring, painting
 * and splitting must therefore derive child widths in the same way, or text would wrap differently
 * on paper than in the measured height. Nodes are shared and not changed in content; a split
 * builds new nodes for the two parts and leaves the original as it was.
 */
#include "services/pdf/pdf_layout.h"

#include "core/utils/direction_controls.h"
#include "services/pdf/pdf_fonts.h"
#include "services/pdf/pdf_text_line.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira::pdf {
namespace {

// Lets a text measured at exactly its natural width stay on one line despite rounding.
constexpr qreal tolerance = 0.01;

// Gives the offset of a child inside its parent's room. With room 210 and size 50, Center gives 80
// and End gives 160. Stretch gives 0, since the caller is the one that enlarges the child. The
// result is negative for Center and End when the child is larger than the room.
qreal placeAcross(Align align, qreal room, qreal size)
{
    switch (align) {
    case Align::Center:
        return (room - size) / 2;
    case Align::End:
        return room - size;
    case Align::Start:
    case Align::Stretch:
        break;
    }
    return 0;
}

// Wrapped text with its measurements cached in mutable members. The caches take no account of the
// context, so a node belongs to one device, and they are filled without a lock, so it must not be
// measured from two threads at once.
class TextNode final : public Node
{
public:
    TextNode(QString content, TextStyle style, Align align)
        : _content(std::move(content))
        , _style(std::move(style))
        , _align(align)
    {
    }

    qreal naturalWidth(const LayoutContext &context) const override
    {
        // Line breaks in the content are kept, so the widest paragraph decides. A negative value
        // means not measured yet.
        if (_natural < 0) {
            const QFont font = context.font(_style);
            _natural = 0;
            for (const QString &paragraph : _content.split(u'\n'))
                _natural = std::max(_natural, lineAdvance(font, context.device(), paragraph));
        }
        return _natural;
    }

    // An empty text still counts as one line, because splitting an empty string yields one empty
    // paragraph. In a 10 pt style that line is 9.25 high, which keeps blank table cells and labels
    // from collapsing.
    qreal height(const LayoutContext &context, qreal width) const override
    {
        return qreal(lines(context, width).size()) * lineHeight(context);
    }

    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        const QFont font = context.font(_style);
        painter.setFont(font);
        painter.setPen(_style.color);
        qreal y = box.top();
        for (const QString &line : lines(context, box.width())) {
            // Each wrapped line is aligned by its own width, so a centred paragraph is centred
            // line by line.
            const qreal x
                = box.left() + placeAcross(_align, box.width(), lineAdvance(font, context.device(), line));
            // Text is drawn from its baseline: at size 10 that lies 7.18 below the top of the
            // line, and the next line starts 9.25 below that top.
            drawTextLine(painter, QPointF(x, y + _style.ascent()), line);
            y += lineHeight(context);
        }
    }

    std::optional<Split> split(
        const LayoutContext &context, qreal width, qreal available, qreal page) const override
    {
        const std::vector<QString> &all = lines(context, width);
        // Counts whole lines only. At 9.25 a line, 30 points of room hold 3 lines, so a text of 5
        // lines splits into 3 and 2. The tolerance keeps a line that fits exactly from being lost
        // to rounding.
        auto fitting = qsizetype(std::floor((available + tolerance) / lineHeight(context)));
        // On a whole page at least one line is taken even if it is too tall; otherwise the same
        // text would be carried forward without end.
        if (fitting < 1 && available >= page - tolerance)
            fitting = 1;
        if (fitting < 1 || fitting >= qsizetype(all.size()))
            return std::nullopt;
        // The wrapped lines become paragraphs of the new node. Each already fits the width, so at
        // the same width both parts keep the line breaks of the whole text.
        const auto join = [&](qsizetype from, qsizetype to) {
            QStringList part;
            for (qsizetype i = from; i < to; ++i)
                part.append(all[size_t(i)]);
            return pdf::text(part.join(u'\n'), _style, _align);
        };
        return Split { join(0, fitting), join(fitting, qsizetype(all.size())) };
    }

private:
    qreal lineHeight(const LayoutContext &) const { return _style.lineHeight(); }

    // Wraps the content to a width and remembers the result for that width only. The reference
    // stays good until a call with another width refills the vector, so callers must not hold it
    // across such a call.
    const std::vector<QString> &lines(const LayoutContext &context, qreal width) const
    {
        if (width == _linesWidth)
            return _lines;
        _lines.clear();
        const QFont font = context.font(_style);
        for (const QString &paragraph : _content.split(u'\n')) {
            // A paragraph that fits is taken as it stands, trailing spaces included, and skips the
            // text layout.
            if (lineAdvance(font, context.device(), paragraph) <= width + tolerance) {
                _lines.push_back(paragraph);
                continue;
            }
            QTextLayout layout(paragraph, font, context.device());
            QTextOption option;
            // A word wider than the line is broken inside rather than left to run out of the box.
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                // The space at which a line was broken would otherwise count in its width and push
                // centred or end-aligned lines off their place.
                while (!piece.isEmpty() && piece.back().isSpace())
                    piece.chop(1);
                _lines.push_back(piece);
            }
            layout.endLayout();
        }
        _linesWidth = width;
        return _lines;
    }

    QString _content;
    TextStyle _style;
    Align _align;
    mutable qreal _natural = -1;
    // No width passed in is negative, so the first call never matches and fills the cache.
    mutable qreal _linesWidth = -1;
    mutable std::vector<QString> _lines;
};

class GapNode final : public Node
{
public:
    explicit GapNode(qreal size)
        : _size(size)
    {
    }
    qreal naturalWidth(const LayoutContext &) const override { return 0; }
    qreal height(const LayoutContext &, qreal) const override { return _size; }
    void paint(QPainter &, const LayoutContext &, const QRectF &) const override { }
    bool isGap() const override { return true; }

private:
    qreal _size;
};

class DividerNode final : public Node
{
public:
    // Being infinite, this makes an enclosing column ask for all the width too.
    qreal naturalWidth(const LayoutContext &) const override { return fill; }
    qreal height(const LayoutContext &, qreal) const override { return 16; }
    void paint(QPainter &painter, const LayoutContext &, const QRectF &box) const override
    {
        // The line takes 1 of the 16 points, with 7.5 above and 7.5 below.
        painter.fillRect(QRectF(box.left(), box.top() + 7.5, box.width(), 1), QColor(0xBD, 0xBD, 0xBD));
    }
};

class BarNode final : public Node
{
public:
    BarNode(qreal length, qreal thickness, QColor color)
        : _length(length)
        , _thickness(thickness)
        , _color(std::move(color))
    {
    }
    qreal naturalWidth(const LayoutContext &) const override { return _length; }
    qreal height(const LayoutContext &, qreal) const override { return _thickness; }
    void paint(QPainter &painter, const LayoutContext &, const QRectF &box) const override
    {
        // In a box narrower than the bar, the bar is cut to the box.
        painter.fillRect(QRectF(box.left(), box.top(), std::min(_length, box.width()), _thickness), _color);
    }

private:
    qreal _length;
    qreal _thickness;
    QColor _color;
};

class BadgeNode final : public Node
{
public:
    BadgeNode(QString label, QColor background)
        : _label(std::move(label))
        , _background(std::move(background))
    {
    }
    qreal naturalWidth(const LayoutContext &context) const override
    {
        return context.metrics(style).horizontalAdvance(_label) + 2 * across;
    }
    // The 9 pt label line is 8.325 high, so with 3 above and below the badge is 14.325.
    qreal height(const LayoutContext &, qreal) const override { return style.lineHeight() + 2 * down; }
    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        QPainterPath shape;
        // Only the corner of the given box is used; the badge keeps its natural size even if a row
        // has assigned it less. The height does not depend on the width, so 0 will do.
        shape.addRoundedRect(QRectF(box.topLeft(), QSizeF(naturalWidth(context), height(context, 0))), 4, 4);
        painter.fillPath(shape, _background);
        painter.setFont(context.font(style));
        painter.setPen(style.color);
        painter.drawText(QPointF(box.left() + across, box.top() + down + style.ascent()), _label);
    }

private:
    static constexpr qreal across = 8;
    static constexpr qreal down = 3;
    inline static const TextStyle style { 9, true, Qt::white };
    QString _label;
    QColor _background;
};

// Stacks its children, which must not be null. Height, paint and split all go through childWidth,
// so each sees a child at the same width.
class ColumnNode final : public Node
{
public:
    ColumnNode(std::vector<NodePtr> children, Align align, bool splittable)
        : _children(std::move(children))
        , _align(align)
        , _splittable(splittable)
    {
    }

    qreal naturalWidth(const LayoutContext &context) const override
    {
        qreal widest = 0;
        // One child that fills makes the whole column fill, because the maximum with infinity is
        // infinity.
        for (const NodePtr &child : _children)
            widest = std::max(widest, child->naturalWidth(context));
        return widest;
    }

    qreal height(const LayoutContext &context, qreal width) const override
    {
        qreal total = 0;
        for (const NodePtr &child : _children)
            total += child->height(context, childWidth(context, *child, width));
        return total;
    }

    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        qreal y = box.top();
        for (const NodePtr &child : _children) {
            const qreal width = childWidth(context, *child, box.width());
            const qreal height = child->height(context, width);
            const qreal x = box.left() + placeAcross(_align, box.width(), width);
            child->paint(painter, context, QRectF(x, y, width, height));
            y += height;
        }
    }

    // Walks down the children until one does not fit, then cuts there. With 778 of room and
    // children of 300, 400 and 200, the first two go into the head; the third has 78 left, and is
    // split if it can be or moved whole to the tail. No result means either that everything fits
    // or that nothing can be placed here, so callers compare the height first.
    std::optional<Split> split(
        const LayoutContext &context, qreal width, qreal available, qreal page) const override
    {
        // A section taller than a page cannot move whole to the next one: it splits where it is.
        if (!_splittable && height(context, width) <= page + tolerance)
            return std::nullopt;
        qreal used = 0;
        bool placedContent = false;
        for (size_t i = 0; i < _children.size(); ++i) {
            const NodePtr &child = _children[i];
            const qreal childWidth = this->childWidth(context, *child, width);
            const qreal height = child->height(context, childWidth);
            if (used + height <= available + tolerance) {
                used += height;
                // Gaps do not count as content: a page holding only gaps so far is still treated
                // as being started.
                placedContent = placedContent || !child->isGap();
                continue;
            }
            // Tells whether this child is the first real content on a whole page, in which case
            // moving it on would gain nothing.
            const bool startsPage = !placedContent && available >= page - tolerance;
            std::vector<NodePtr> head(_children.begin(), _children.begin() + qsizetype(i));
            std::vector<NodePtr> tail;
            // The child gets only the room its predecessors left, so after a leading gap it no
            // longer sees a whole page; the next branch covers that case.
            if (auto part = child->split(context, childWidth, available - used, page)) {
                head.push_back(part->head);
                if (part->tail)
                    tail.push_back(part->tail);
            } else if (startsPage) {
                // Nothing smaller can start this page: the child overflows rather than vanishes.
                head.push_back(child);
            } else {
                tail.push_back(child);
            }
            tail.insert(tail.end(), _children.begin() + qsizetype(i) + 1, _children.end());
            // Space around the break is dropped on both sides, so the next page starts with
            // content at its top edge.
            while (!head.empty() && head.back()->isGap())
                head.pop_back();
            while (!tail.empty() && tail.front()->isGap())
                tail.erase(tail.begin());
            // Nothing but gaps came before the break, so the parent has to move this column whole.
            if (head.empty())
                return std::nullopt;
            if (tail.empty())
                return Split { column(std::move(head), _align, _splittable), nullptr };
            // Both parts keep the alignment and the splittable flag, so the tail can be split
            // again on later pages.
            return Split { column(std::move(head), _align, _splittable),
                column(std::move(tail), _align, _splittable) };
        }
        return std::nullopt;
    }

private:
    // Outside Stretch a child gets its natural width, capped at the column's. A filling child thus
    // gets the full width, and a short text gets a narrow box that the column then aligns.
    qreal childWidth(const LayoutContext &context, const Node &child, qreal width) const
    {
        return _align == Align::Stretch ? width : std::min(child.naturalWidth(context), width);
    }

    std::vector<NodePtr> _children;
    Align _align;
    bool _splittable;
};

// Lays children side by side. It has no split of its own, so a row stays whole and moves to the
// next page with all its children.
class RowNode final : public Node
{
public:
    RowNode(std::vector<NodePtr> children, Spread spread, Align align)
        : _children(std::move(children))
        , _spread(spread)
        , _align(align)
    {
    }

    qreal naturalWidth(const LayoutContext &) const override { return fill; }

    qreal height(const LayoutContext &context, qreal width) const override
    {
        const std::vector<qreal> widths = childWidths(context, width);
        qreal tallest = 0;
        for (size_t i = 0; i < _children.size(); ++i)
            tallest = std::max(tallest, _children[i]->height(context, widths[i]));
        return tallest;
    }

    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        const std::vector<qreal> widths = childWidths(context, box.width());
        qreal used = 0;
        for (qreal width : widths)
            used += width;
        // Filling children take up the free room themselves, so the spread matters only in rows
        // without one.
        const qreal room = std::max<qreal>(0, box.width() - used);
        qreal x = box.left();
        qreal between = 0;
        // End moves the whole group right; SpaceBetween shares the room over the intervals.
        // Children of 50 and 60 in 210 leave 100 between them. A single child has no interval and
        // stays at the left.
        if (_spread == Spread::End)
            x += room;
        else if (_spread == Spread::SpaceBetween && _children.size() > 1)
            between = room / qreal(_children.size() - 1);
        const qreal rowHeight = height(context, box.width());
        for (size_t i = 0; i < _children.size(); ++i) {
            // Stretch gives every child the full row height; otherwise each keeps its own and is
            // placed within the row.
            const qreal height
                = _align == Align::Stretch ? rowHeight : _children[i]->height(context, widths[i]);
            const qreal y = box.top() + placeAcross(_align, rowHeight, height);
            _children[i]->paint(painter, context, QRectF(x, y, widths[i], height));
            x += widths[i] + between;
        }
    }

private:
    // Settles fixed widths first and shares what is left among the filling children. In 210, fixed
    // widths of 100 and 40 leave 70 for one filler. Fixed widths of 200 and 100 exceed it, so both
    // shrink by 0.7 to 140 and 70, and a filler would get 0.
    std::vector<qreal> childWidths(const LayoutContext &context, qreal width) const
    {
        std::vector<qreal> widths;
        qreal fixed = 0;
        int filling = 0;
        for (const NodePtr &child : _children) {
            const qreal natural = child->naturalWidth(context);
            widths.push_back(natural);
            // Infinite widths are counted, not added: a single one would turn the sum, and every
            // width derived from it, useless.
            if (std::isinf(natural))
                ++filling;
            else
                fixed += natural;
        }
        const qreal shrink = fixed > width && fixed > 0 ? width / fixed : 1;
        const qreal share = filling > 0 ? std::max<qreal>(0, width - fixed * shrink) / filling : 0;
        for (qreal &w : widths)
            w = std::isinf(w) ? share : w * shrink;
        return widths;
    }

    std::vector<NodePtr> _children;
    Spread _spread;
    Align _align;
};

// Divides the width by flex factors alone and ignores natural widths, so rows with the same
// factors line up one under another whatever their content. Like a row, it does not split across
// pages.
class FlexRowNode final : public Node
{
public:
    FlexRowNode(std::vector<std::pair<int, NodePtr>> children, Align align)
        : _children(std::move(children))
        , _align(align)
    {
        for (const auto &[flex, child] : _children)
            _total += flex;
    }

    qreal naturalWidth(const LayoutContext &) const override { return fill; }

    qreal height(const LayoutContext &context, qreal width) const override
    {
        qreal tallest = 0;
        for (const auto &[flex, child] : _children)
            tallest = std::max(tallest, child->height(context, share(flex, width)));
        return tallest;
    }

    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        const qreal rowHeight = height(context, box.width());
        qreal x = box.left();
        for (const auto &[flex, child] : _children) {
            const qreal width = share(flex, box.width());
            const qreal height = child->height(context, width);
            // Unlike in a row, Stretch does not enlarge a child here: it keeps its own height at
            // the top.
            child->paint(painter, context,
                QRectF(x, box.top() + placeAcross(_align, rowHeight, height), width, height));
            x += width;
        }
    }

private:
    // Factors 2 and 1 divide 210 into 140 and 70. If the factors add up to 0, every child gets no
    // width instead of a division by zero.
    qreal share(int flex, qreal width) const { return _total > 0 ? width * flex / _total : 0; }

    std::vector<std::pair<int, NodePtr>> _children;
    Align _align;
    int _total = 0;
};

} // namespace

QFont LayoutContext::font(const TextStyle &style) const
{
    return PdfFonts::font(style.size, style.bold);
}

// Bound to the device, the metrics follow its resolution; on a writer set to 72 dpi the widths
// come out in points.
QFontMetricsF LayoutContext::metrics(const TextStyle &style) const
{
    return QFontMetricsF(font(style), _device);
}

// The default for kinds that cannot be divided: the parent then moves them whole or, at the start
// of a page, lets them overflow.
std::optional<Split> Node::split(const LayoutContext &, qreal, qreal, qreal) const
{
    return std::nullopt;
}

NodePtr text(const QString &content, TextStyle style, Align align)
{
    // Names and instructions come from users: none may print itself or its line reversed.
    return std::make_shared<TextNode>(withoutDirectionControls(content), std::move(style), align);
}

NodePtr gap(qreal size)
{
    return std::make_shared<GapNode>(size);
}

NodePtr divider()
{
    return std::make_shared<DividerNode>();
}

NodePtr bar(qreal length, qreal thickness, const QColor &color)
{
    return std::make_shared<BarNode>(length, thickness, color);
}

// The label is painted in the case in which it is passed.
NodePtr badge(const QString &label, const QColor &background)
{
    return std::make_shared<BadgeNode>(withoutDirectionControls(label), background);
}

NodePtr column(std::vector<NodePtr> children, Align align, bool splittable)
{
    return std::make_shared<ColumnNode>(std::move(children), align, splittable);
}

NodePtr row(std::vector<NodePtr> children, Spread spread, Align align)
{
    return std::make_shared<RowNode>(std::move(children), spread, align);
}

NodePtr flexRow(std::vector<std::pair<int, NodePtr>> children, Align align)
{
    return std::make_shared<FlexRowNode>(std::move(children), align);
}

} // namespace tovira::pdf
