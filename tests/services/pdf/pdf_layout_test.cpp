/*
 * Lays out small trees of text, row, column and table nodes with PdfDocumentWriter and reads the
 * PDF back to check where content lands. The A4 cases cover page breaks between table rows and
 * text lines, and the shrinking of a row that is too wide; the roll case covers a single page that
 * grows. A fixed creation time goes into each document, which lets the last test compare whole
 * files byte by byte.
 */
#include "pdf_reader.h"

#include "services/pdf/pdf_document_writer.h"
#include "services/pdf/pdf_table.h"

#include <QPdfDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira::pdf;
using tovira::test::PdfReader;

namespace {

const QDateTime created(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// The closing "end" keeps row texts distinct when they are counted: "Row 1 end" does not occur
// inside "Row 10 end", while "Row 1" would.
NodePtr tableOf(int rows)
{
    TableSpec spec { { u"Item"_s, u"Qty"_s }, { Align::Start, Align::Center }, { 10, true }, { 10 }, {} };
    for (int i = 1; i <= rows; ++i)
        spec.rows.push_back({ u"Row %1 end"_s.arg(i), QString::number(i) });
    return table(std::move(spec));
}

TEST(PdfLayout, TallTableContinuesBetweenRowsWithItsHeaderRepeated)
{
    const NodePtr body = column({ text(u"Heading"_s, { 20, true }), gap(20), tableOf(80), gap(16),
                                    text(u"After the table"_s, { 12 }) },
        Align::Start, true);
    const PdfReader pdf(PdfDocumentWriter::writeA4(body, created));

    ASSERT_GE(pdf.pageCount(), 3);
    for (int page = 0; page < pdf.pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pdf.pageSize(page).toSize(), QSize(595, 842));
        EXPECT_TRUE(pdf.text(page).startsWith(page == 0 ? u"Heading Item Qty"_s : u"Item Qty"_s));
    }
    for (int i = 1; i <= 80; ++i)
        EXPECT_EQ(pdf.count(u"Row %1 end"_s.arg(i)), 1) << i;
    EXPECT_TRUE(pdf.text(pdf.pageCount() - 1).endsWith(u"After the table"_s));
    // No row is painted past the bottom margin.
    for (int page = 0; page < pdf.pageCount(); ++page) {
        const QString pageText = pdf.text(page);
        const qsizetype last = pageText.lastIndexOf(u"Row "_s);
        // Cuts the page's last row text out whole: for "Row 37 end" the " end" begins 6 characters
        // after "Row", and adding its own 4 gives the 10 characters to take.
        const QString lastRow = pageText.mid(last, pageText.indexOf(u" end"_s, last) - last + 4);
        EXPECT_LE(pdf.find(page, lastRow).bottom(), 842 - 32) << page;
    }
}

TEST(PdfLayout, TextLongerThanAPageSplitsBetweenLines)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(u"Line %1 stop"_s.arg(i));
    // The 120 lines form a single text node, so the page break has to fall inside that node and
    // not between two nodes.
    const NodePtr body = column(
        { text(u"Notes"_s, { 10 }), column({ text(lines.join(u'\n'), { 10 }) }) }, Align::Start, true);
    const PdfReader pdf(PdfDocumentWriter::writeA4(body, created));

    EXPECT_EQ(pdf.pageCount(), 2);
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(pdf.count(u"Line %1 stop"_s.arg(i)), 1) << i;
}

TEST(PdfLayout, RowShrinksTextsThatDoNotFitSoTheyWrapInsideTheMargins)
{
    const QString left = u"Left words "_s.repeated(12).trimmed();
    const QString right = u"Right words "_s.repeated(12).trimmed();
    const NodePtr body
        = column({ row({ text(left, { 12 }), text(right, { 12 }, Align::End) }, Spread::SpaceBetween) });
    const PdfReader pdf(PdfDocumentWriter::writeA4(body, created));

    EXPECT_EQ(pdf.count(u"Left"_s), 12);
    EXPECT_EQ(pdf.count(u"Right"_s), 12);
    // Both start at the opposite page edge so that the first match replaces them. They end up as
    // the leftmost edge of the right text and the rightmost edge of the left text; the word
    // "words" is skipped because both texts contain it.
    qreal leftEdge = 595;
    qreal rightEdge = 0;
    for (const auto &word : pdf.words(0)) {
        SCOPED_TRACE(word.text.toStdString());
        EXPECT_GE(word.box.left(), 32 - 0.5);
        EXPECT_LE(word.box.right(), 595 - 32 + 0.5);
        if (word.text == u"Left"_s)
            rightEdge = std::max(rightEdge, word.box.right());
        if (word.text == u"Right"_s)
            leftEdge = std::min(leftEdge, word.box.left());
    }
    EXPECT_LT(rightEdge, leftEdge);
}

TEST(PdfLayout, RollPageGrowsWithItsContentAndStaysOnePage)
{
    const auto rollOf = [](int lines) {
        std::vector<NodePtr> children;
        for (int i = 0; i < lines; ++i)
            children.push_back(text(u"Line %1"_s.arg(i), { 9 }));
        // The reader is built directly in the caller's variable, which is needed because it can be
        // neither copied nor moved.
        return PdfReader(PdfDocumentWriter::writeRoll(column(std::move(children), Align::Stretch), created));
    };
    const PdfReader shortRoll = rollOf(5);
    const PdfReader longRoll = rollOf(300);

    ASSERT_EQ(shortRoll.pageCount(), 1);
    ASSERT_EQ(longRoll.pageCount(), 1);
    EXPECT_EQ(qRound(shortRoll.pageSize(0).width()), 227);
    EXPECT_EQ(qRound(longRoll.pageSize(0).width()), 227);
    // 300 lines at 8 points or more make over 2400 points, far beyond the 842 of an A4 page.
    EXPECT_GT(longRoll.pageSize(0).height(), 300 * 8);
    EXPECT_LT(shortRoll.pageSize(0).height(), 80);
    EXPECT_EQ(longRoll.count(u"Line 299"_s), 1);
}

TEST(PdfLayout, SameContentAndTimeGiveTheSameBytesStampedWithThatTime)
{
    const auto build = [] { return PdfDocumentWriter::writeA4(column({ tableOf(3) }), created); };
    const QByteArray first = build();
    EXPECT_EQ(first, build());

    // Declared before the document, which reads from it, so that it is destroyed after it.
    QBuffer buffer;
    buffer.setData(first);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    EXPECT_EQ(document.metaData(QPdfDocument::MetaDataField::CreationDate).toDateTime().toUTC(), created);
}

} // namespace
