/*
 * Lays out a bordered table whose column widths follow its content and which can continue over
 * several pages. The table function turns the given texts into cell nodes once and stores them in
 * data that all parts of the table share. A node covers a range of those rows and draws the header
 * above them, so a split only makes two nodes with different ranges. Columns are measured over the
 * full data, while heights and painting use the node's own range.
 */
#include "services/pdf/pdf_table.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace tovira::pdf {
namespace {

// Applied on all four sides of a cell: one 10 pt line of 9.25 makes a row 19.25 high.
constexpr qreal padding = 5;
constexpr qreal tolerance = 0.01;

// Each row holds as many cells as the header, which lets the code index column widths by cell
// position.
struct TableData
{
    std::vector<NodePtr> header;
    std::vector<std::vector<NodePtr>> rows;
};

// Covers the rows from _first up to, but not including, _last.
class TableNode final : public Node
{
public:
    TableNode(std::shared_ptr<const TableData> data, size_t first, size_t last)
        : _data(std::move(data))
        , _first(first)
        , _last(last)
    {
    }

    qreal naturalWidth(const LayoutContext &) const override { return fill; }

    qreal height(const LayoutContext &context, qreal width) const override
    {
        const std::vector<qreal> widths = columnWidths(context, width);
        // The header counts in every part, since each page repeats it.
        qreal total = rowHeight(context, _data->header, widths);
        for (size_t r = _first; r < _last; ++r)
            total += rowHeight(context, _data->rows[r], widths);
        return total;
    }

    void paint(QPainter &painter, const LayoutContext &context, const QRectF &box) const override
    {
        const std::vector<qreal> widths = columnWidths(context, box.width());
        // Collects the table's top and then the bottom of each painted row, for the rules drawn at
        // the end. A header and 3 rows give 5 positions.
        std::vector<qreal> rowTops { box.top() };
        const auto paintRow = [&](const std::vector<NodePtr> &cells) {
            const qreal top = rowTops.back();
            const qreal height = rowHeight(context, cells, widths);
            qreal x = box.left();
            for (size_t c = 0; c < cells.size(); ++c) {
                // The cell text gets the full inner width and aligns itself within it. The same
                // width is used in rowHeight, and the two must stay equal or text could wrap
                // beyond its row.
                const qreal textWidth = std::max<qreal>(0, widths[c] - 2 * padding);
                const qreal textHeight = cells[c]->height(context, textWidth);
                // Shorter cells are centred vertically: beside a two-line cell of 18.5, a single
                // line of 9.25 starts 4.625 lower.
                cells[c]->paint(painter, context,
                    QRectF(x + padding, top + (height - textHeight) / 2, textWidth, textHeight));
                x += widths[c];
            }
            rowTops.push_back(top + height);
        };
        // The order matters: the fill goes under the header text, and the rules come last so that
        // they lie over the edge of the fill.
        painter.fillRect(
            QRectF(box.left(), box.top(), box.width(), rowHeight(context, _data->header, widths)),
            QColor(0xEE, 0xEE, 0xEE));
        paintRow(_data->header);
        for (size_t r = _first; r < _last; ++r)
            paintRow(_data->rows[r]);

        // The square cap lengthens each line by half its thickness, which closes the outer corners
        // of the grid.
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
        const qreal bottom = rowTops.back();
        for (qreal y : rowTops)
            painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        qreal x = box.left();
        painter.drawLine(QPointF(x, box.top()), QPointF(x, bottom));
        for (qreal width : widths) {
            x += width;
            painter.drawLine(QPointF(x, box.top()), QPointF(x, bottom));
        }
    }

    // Breaks between rows only, never inside one. With the header and the rows each 19.25 high,
    // 100 points hold the header and 4 rows (96.25); the fifth starts the next part.
    std::optional<Split> split(
        const LayoutContext &context, qreal width, qreal available, qreal page) const override
    {
        const std::vector<qreal> widths = columnWidths(context, width);
        qreal used = rowHeight(context, _data->header, widths);
        size_t end = _first;
        while (end < _last) {
            const qreal next = rowHeight(context, _data->rows[end], widths);
            if (used + next > available + tolerance)
                break;
            used += next;
            ++end;
        }
        // On a whole page one row is taken even if it overflows, so that each page makes progress.
        if (end == _first && available >= page - tolerance)
            end = _first + 1;
        // No head is given when no row fits under the header, so that a header does not stand
        // alone, nor when no row would be left for the tail.
        if (end == _first || end >= _last)
            return std::nullopt;
        return Split { std::make_shared<TableNode>(_data, _first, end),
            std::make_shared<TableNode>(_data, end, _last) };
    }

private:
    // Taken over every row of the table, so that a table split across pages keeps its columns.
    std::vector<qreal> columnWidths(const LayoutContext &context, qreal width) const
    {
        std::vector<qreal> natural(_data->header.size(), 0);
        const auto widen = [&](const std::vector<NodePtr> &cells) {
            for (size_t c = 0; c < cells.size() && c < natural.size(); ++c)
                natural[c] = std::max(natural[c], cells[c]->naturalWidth(context) + 2 * padding);
        };
        widen(_data->header);
        for (const auto &cells : _data->rows)
            widen(cells);
        qreal total = 0;
        for (qreal w : natural)
            total += w;
        for (qreal &w : natural)
            w = total > 0 ? width * w / total : 0;
        return natural;
    }

    qreal rowHeight(const LayoutContext &context, const std::vector<NodePtr> &cells,
        const std::vector<qreal> &widths) const
    {
        qreal tallest = 0;
        for (size_t c = 0; c < cells.size(); ++c)
            tallest
                = std::max(tallest, cells[c]->height(context, std::max<qreal>(0, widths[c] - 2 * padding)));
        return tallest + 2 * padding;
    }

    std::shared_ptr<const TableData> _data;
    size_t _first;
    size_t _last;
};

// Builds exactly as many cells as there are columns: a short row is filled up with empty texts,
// surplus texts are left out, and a column without an alignment starts at the left.
std::vector<NodePtr> cells(const std::vector<QString> &texts, const TextStyle &style,
    const std::vector<Align> &aligns, size_t columns)
{
    std::vector<NodePtr> result;
    for (size_t c = 0; c < columns; ++c) {
        const Align align = c < aligns.size() ? aligns[c] : Align::Start;
        result.push_back(text(c < texts.size() ? texts[c] : QString(), style, align));
    }
    return result;
}

} // namespace

NodePtr table(TableSpec spec)
{
    auto data = std::make_shared<TableData>();
    // The header alone sets the number of columns, whatever the length of the rows.
    const size_t columns = spec.header.size();
    data->header = cells(spec.header, spec.headerStyle, spec.aligns, columns);
    for (const auto &row : spec.rows)
        data->rows.push_back(cells(row, spec.cellStyle, spec.aligns, columns));
    const size_t count = data->rows.size();
    return std::make_shared<TableNode>(std::move(data), 0, count);
}

} // namespace tovira::pdf
