/*
 * Measures a tree of layout nodes against the PDF device and paints it into an in-memory document,
 * either across A4 pages or onto one page cut to the content's length. Both entry points pass a
 * paint callback to writeDocument, which owns the buffer and the writer and replaces the creation
 * time once the bytes are complete. The callback must set the page size before it opens the
 * painter, because opening it starts the first page.
 */
#include "services/pdf/pdf_document_writer.h"

#include "services/pdf/pdf_fonts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira::pdf {
namespace {

constexpr qreal a4Margin = 32;
constexpr qreal rollMargin = 8.5;
constexpr qreal rollWidth = 80 * 72 / 25.4;
// Absorbs rounding in summed heights, so that content exactly one page tall stays on one page.
constexpr qreal tolerance = 0.01;

// The writer stamps the wall-clock time into the document information; put the given time
// there instead, in a form of the same length so that the cross-reference offsets hold.
void stampCreationDate(QByteArray &bytes, const QDateTime &created)
{
    const QByteArray key = "/CreationDate (";
    const qsizetype start = bytes.indexOf(key);
    if (start < 0)
        return;
    const qsizetype valueStart = start + key.size();
    const qsizetype valueEnd = bytes.indexOf(')', valueStart);
    if (valueEnd < 0)
        return;
    // "D:" and 14 digits make 16 characters, so a field of 17 takes the form ending in Z and one
    // of 23 the form with an offset. At other lengths the bytes stay as written.
    const QByteArray stamp = "D:" + created.toUTC().toString(u"yyyyMMddHHmmss"_s).toLatin1();
    const qsizetype length = valueEnd - valueStart;
    QByteArray replacement;
    if (length == stamp.size() + 1)
        replacement = stamp + 'Z';
    else if (length == stamp.size() + 7)
        replacement = stamp + "+00'00'";
    else
        return;
    bytes.replace(valueStart, length, replacement);
}

void preparePage(QPdfWriter &writer, const QPageSize &size)
{
    writer.setPageSize(size);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Writes at 72 dpi, so that painter coordinates are points.
QByteArray writeDocument(
    const QDateTime &created, const std::function<void(QPdfWriter &, const LayoutContext &)> &paint)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        paint(writer, LayoutContext(&writer));
    }
    // The inner scope has to end first: closing the painter writes the cross-reference table and
    // the trailer.
    stampCreationDate(bytes, created);
    return bytes;
}

} // namespace

QByteArray PdfDocumentWriter::writeA4(const NodePtr &body, const QDateTime &created)
{
    return writeDocument(created, [&](QPdfWriter &writer, const LayoutContext &context) {
        preparePage(writer, QPageSize(QPageSize::A4));
        // An A4 page is 595 by 842 points, which leaves 531 by 778 inside the margins.
        const QRectF content = writer.pageLayout().fullRectPoints().toRectF().marginsRemoved(
            QMarginsF(a4Margin, a4Margin, a4Margin, a4Margin));

        std::vector<NodePtr> pages;
        NodePtr rest = body;
        while (rest) {
            if (rest->height(context, content.width()) <= content.height() + tolerance) {
                pages.push_back(rest);
                break;
            }
            // The room left equals a whole page here, which tells the node that it starts a page
            // and may overflow it.
            auto part = rest->split(context, content.width(), content.height(), content.height());
            if (!part) {
                qCWarning(lcPdf) << "Content taller than a page could not be split; it is cut at the margin";
                pages.push_back(rest);
                break;
            }
            pages.push_back(part->head);
            // A null tail means that only gaps were left, so the loop ends without adding a blank
            // page.
            rest = part->tail;
        }

        QPainter painter(&writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const qreal height = pages[i]->height(context, content.width());
            pages[i]->paint(painter, context, QRectF(content.topLeft(), QSizeF(content.width(), height)));
        }
    });
}

QByteArray PdfDocumentWriter::writeRoll(const NodePtr &body, const QDateTime &created)
{
    return writeDocument(created, [&](QPdfWriter &writer, const LayoutContext &context) {
        // Page sizes are whole points; the roll's width rounds to 227.
        const qreal pageWidth = std::round(rollWidth);
        const qreal width = pageWidth - 2 * rollMargin;
        // The content is measured first because the page is cut to it: 100 points of content give
        // a page 117 long.
        const qreal height = body->height(context, width);
        preparePage(writer,
            QPageSize(QSizeF(pageWidth, std::ceil(height + 2 * rollMargin)), QPageSize::Point, QString(),
                QPageSize::ExactMatch));
        QPainter painter(&writer);
        body->paint(painter, context, QRectF(rollMargin, rollMargin, width, height));
    });
}

} // namespace tovira::pdf
