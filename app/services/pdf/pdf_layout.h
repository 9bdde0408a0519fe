#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// A small box layout for the printed documents: columns, rows, wrapped texts, tables,
// dividers and badges, measured with the metrics of the PDF device they are painted on.
// Every size is in points.
namespace tovira::pdf {

struct TextStyle
{
    qreal size = 10;
    bool bold = false;
    QColor color = Qt::black;

    // Lines stand in Helvetica's box (ascender 718, descender 207 per 1000), whatever the
    // substitute font reports, so that rows and pages break where the documents expect.
    [[nodiscard]] qreal ascent() const { return size * 0.718; }
    [[nodiscard]] qreal lineHeight() const { return size * 0.925; }
};

/// Where a child sits across a column, or along the main axis of a row.
enum class Align { Start, Center, End, Stretch };
/// How a row shares out room its children leave free.
enum class Spread { Start, End, SpaceBetween };

/// The device whose font metrics the layout uses.
class LayoutContext
{
public:
    explicit LayoutContext(QPaintDevice *device)
        : _device(device)
    {
    }
    [[nodiscard]] QPaintDevice *device() const { return _device; }
    [[nodiscard]] QFont font(const TextStyle &style) const;
    [[nodiscard]] QFontMetricsF metrics(const TextStyle &style) const;

private:
    QPaintDevice *_device;
};

class Node;
using NodePtr = std::shared_ptr<const Node>;

/// A node's first part, which fits the room left on a page, and the rest (null when only
/// gaps were left over).
struct Split
{
    NodePtr head;
    NodePtr tail;
};

/// One element of a document: measured, painted, and for a few kinds split across pages.
class Node
{
public:
    /// The natural width of a node that takes all the width it is given.
    static constexpr qreal fill = std::numeric_limits<qreal>::infinity();

    virtual ~Node() = default;

    /// The width the node takes with unlimited room (its texts unwrapped), or `fill`.
    [[nodiscard]] virtual qreal naturalWidth(const LayoutContext &context) const = 0;
    [[nodiscard]] virtual qreal height(const LayoutContext &context, qreal width) const = 0;
    virtual void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const = 0;
    /// Splits the node so that its head fits `available`; none when it cannot be split there.
    /// `page` is the height of a whole page: a node given that much room starts a page and
    /// yields a head even if it overflows, so that nothing is pushed ahead for ever.
    [[nodiscard]] virtual std::optional<Split> split(
        const LayoutContext &context, qreal width, qreal available, qreal page) const;
    /// Gaps are dropped where a page breaks.
    [[nodiscard]] virtual bool isGap() const { return false; }
};

[[nodiscard]] NodePtr text(const QString &content, TextStyle style, Align align = Align::Start);
[[nodiscard]] NodePtr gap(qreal size);
/// A band 16 pt high with a 1 pt line in #BDBDBD across its middle, as wide as it is given.
[[nodiscard]] NodePtr divider();
/// A filled bar of a fixed length and thickness.
[[nodiscard]] NodePtr bar(qreal length, qreal thickness, const QColor &color);
/// Upper-case white bold 9 text on a rounded box (radius 4, padding 8 across and 3 down).
[[nodiscard]] NodePtr badge(const QString &label, const QColor &background);
/// Children one below the other; `align` places them across. A splittable column may
/// break between (or inside) its children; others move to the next page whole.
[[nodiscard]] NodePtr column(
    std::vector<NodePtr> children, Align align = Align::Start, bool splittable = false);
/// Children side by side at their natural widths (shrunk in proportion when they do not
/// fit); `align` places them vertically. A row takes the whole width it is given.
[[nodiscard]] NodePtr row(std::vector<NodePtr> children, Spread spread, Align align = Align::Start);
/// Children side by side sharing the width in proportion to their flex factors.
[[nodiscard]] NodePtr flexRow(std::vector<std::pair<int, NodePtr>> children, Align align = Align::Start);

} // namespace tovira::pdf
