/*
 * Builds invoices in memory, has InvoicePdfService turn them into A4 pages or thermal receipts,
 * and reads the bytes back through PdfReader to check texts, positions, page sizes and colours.
 * The invoices come from invoice(), which sets no number itself, or from numbered(), which adds a
 * number, a status and a fixed stored total. Clinic name and print time are shared constants, so
 * the invoice is what varies. Expected texts are written as PdfReader returns them, with
 * neighbouring cells and lines joined by single blanks.
 */
#include "pdf_reader.h"
#include "pdf_samples.h"

#include "services/pdf/invoice_pdf_service.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::clinic;
using tovira::test::invoiceItem;
using tovira::test::PdfReader;
using tovira::test::printedAt;

namespace {

// A day before printedAt, so the expected "14 Mar 2025, 09:30 AM" can only come from the invoice's
// own creation time.
const DateTime issued = DateTime::fromLocal(QDate(2025, 3, 14), QTime(9, 30));

Invoice invoice(QList<InvoiceItem> items, const std::function<void(Invoice::Fields &)> &adjust = {})
{
    return test::invoiceOf(std::move(items), issued, adjust);
}

// The total stays 4000 whatever the items add up to: with 3 at Rs 1,500 the lines give 4500, so a
// test can tell the stored amount from a computed one. The lambda may capture status by reference
// because invoiceOf runs it before this function returns.
Invoice numbered(QList<InvoiceItem> items, QString status = u"paid"_s)
{
    return invoice(std::move(items), [&](Invoice::Fields &f) {
        f.invoiceNumber = u"INV-2025-0042"_s;
        f.totalAmount = 4000;
        f.status = status;
    });
}

TEST(InvoicePdf, A4PageShowsHeaderLinesStoredTotalAndSignature)
{
    const PdfReader pdf(
        InvoicePdfService::buildA4(numbered({ invoiceItem(u"Consultation"_s, 3, 1500) }), clinic, printedAt));

    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pageSize(0).toSize(), QSize(595, 842));
    const QString text = pdf.text(0);
    for (const QString &expected :
        { u"Shifa Care Clinic"_s, u"Invoice"_s, u"INV-2025-0042"_s, u"14 Mar 2025, 09:30 AM"_s, u"PAID"_s,
            u"Bill To Ayesha Khan"_s, u"Item Qty Unit Price Total"_s, u"Consultation 3 Rs 1,500 Rs 4,500"_s,
            u"Total: Rs 4,000"_s, u"Thank you for visiting."_s, u"Authorized Signature"_s }) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    // The stored total is printed, not the sum of the lines.
    EXPECT_FALSE(text.contains(u"Total: Rs 4,500"_s));
    // Quantity centred, money right-aligned in their columns.
    EXPECT_GT(pdf.find(0, u"3"_s).left(), pdf.find(0, u"Consultation"_s).right() + 40);
    // The amount ends at 595 - 32 - 5 = 558 points, the page width less the margin and 5 points
    // more. find() unites the boxes of "Rs" and "4,500", so right() is the end of the digits.
    EXPECT_NEAR(pdf.find(0, u"Rs 4,500"_s).right(), 595 - 32 - 5, 2);
}

TEST(InvoicePdf, LargestAcceptedValuesPrintWhole)
{
    // 9999999999.99 is printed without decimals and so rounds up to Rs 10,000,000,000. The
    // quantity 2147483647 (2^31 - 1) is paired with a price of 0, which keeps that line's total at
    // Rs 0, and it prints without grouping commas.
    const Invoice largest
        = invoice({ invoiceItem(u"Surgery"_s, 1, 9999999999.99), invoiceItem(u"Gauze"_s, 2147483647, 0) },
            [](Invoice::Fields &f) { f.totalAmount = 9999999999.99; });
    const QString a4 = PdfReader(InvoicePdfService::buildA4(largest, clinic, printedAt)).text(0);
    for (const QString &expected : { u"Surgery 1 Rs 10,000,000,000 Rs 10,000,000,000"_s,
             u"Gauze 2147483647 Rs 0 Rs 0"_s, u"Total: Rs 10,000,000,000"_s })
        EXPECT_TRUE(a4.contains(expected)) << expected.toStdString() << "\n" << a4.toStdString();
    const QString roll
        = PdfReader(InvoicePdfService::buildThermalReceipt(largest, clinic, printedAt)).text(0);
    for (const QString &expected :
        { u"1 x Rs 10,000,000,000"_s, u"2147483647 x Rs 0"_s, u"Rs 10,000,000,000"_s })
        EXPECT_TRUE(roll.contains(expected)) << expected.toStdString() << "\n" << roll.toStdString();
}

TEST(InvoicePdf, StatusBadgeReadsTheStatusInCapitalsOnItsColour)
{
    struct Case
    {
        QString status;
        QString label;
        QColor colour;
    };
    const Case cases[] = {
        { u"paid"_s, u"PAID"_s, QColor(0x38, 0x8E, 0x3C) },
        { u"pending"_s, u"PENDING"_s, QColor(0xF5, 0x7C, 0x00) },
        { u"refunded"_s, u"REFUNDED"_s, QColor(0xD3, 0x2F, 0x2F) },
        { u"cancelled"_s, u"CANCELLED"_s, QColor(0x75, 0x75, 0x75) },
        { u"overdue"_s, u"OVERDUE"_s, QColor(0xF5, 0x7C, 0x00) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        const PdfReader pdf(InvoicePdfService::buildA4(numbered({}, c.status), clinic, printedAt));
        const QRectF label = pdf.find(0, c.label);
        // ASSERT ends the whole test here, because the sampling point below is derived from the
        // label's box and means nothing when the label was not found.
        ASSERT_FALSE(label.isEmpty()) << pdf.text(0).toStdString();
        // Inside the badge's left padding, clear of the letters.
        const QColor painted = pdf.colorAt(0, QPointF(label.left() - 4, label.center().y()));
        // Each channel may be 3 steps off: red for paid is 0x38 = 56, so 53 to 59 passes.
        EXPECT_NEAR(painted.red(), c.colour.red(), 3);
        EXPECT_NEAR(painted.green(), c.colour.green(), 3);
        EXPECT_NEAR(painted.blue(), c.colour.blue(), 3);
    }
}

TEST(InvoicePdf, InvoiceWithoutNumberPrintsAsDraftAndIsNamedByItsId)
{
    // No number is set here. The A4 page then explains the missing number in a sentence, the
    // receipt prints just "Draft", and the file name falls back to the invoice id.
    const Invoice draft
        = invoice({ invoiceItem(u"Dressing"_s, 1, 300) }, [](Invoice::Fields &f) { f.totalAmount = 300; });

    EXPECT_TRUE(PdfReader(InvoicePdfService::buildA4(draft, clinic, printedAt))
                    .text(0)
                    .contains(u"Draft — number assigned after sync"_s));
    EXPECT_TRUE(PdfReader(InvoicePdfService::buildThermalReceipt(draft, clinic, printedAt))
                    .text(0)
                    .contains(u"Invoice: Draft Patient: Ayesha Khan Status: PENDING"_s));
    EXPECT_EQ(InvoicePdfService::documentName(draft), u"0b6f5c1e-4a51-4d7e-9f0a-3c2b1a000001.pdf"_s);
    EXPECT_EQ(InvoicePdfService::documentName(numbered({})), u"INV-2025-0042.pdf"_s);
}

TEST(InvoicePdf, SectionsWithoutTextAreLeftOutWithTheirLabels)
{
    // Notes are set to an empty string while the diagnosis is not touched, so an emptied field and
    // an untouched one must both vanish with their labels.
    const Invoice bare = invoice({}, [](Invoice::Fields &f) { f.notes = u""_s; });
    const Invoice full = invoice({}, [](Invoice::Fields &f) {
        f.notes = u"Pay within a week"_s;
        f.diagnosis = u"Flu"_s;
    });

    const QString bareA4 = PdfReader(InvoicePdfService::buildA4(bare, clinic, printedAt)).text(0);
    const QString bareRoll
        = PdfReader(InvoicePdfService::buildThermalReceipt(bare, clinic, printedAt)).text(0);
    EXPECT_FALSE(bareA4.contains(u"Notes"_s));
    EXPECT_FALSE(bareA4.contains(u"Diagnosis"_s));
    EXPECT_FALSE(bareRoll.contains(u"Diagnosis"_s));

    const QString fullA4 = PdfReader(InvoicePdfService::buildA4(full, clinic, printedAt)).text(0);
    const QString fullRoll
        = PdfReader(InvoicePdfService::buildThermalReceipt(full, clinic, printedAt)).text(0);
    EXPECT_TRUE(fullA4.contains(u"Diagnosis / Reason Flu"_s));
    EXPECT_TRUE(fullA4.contains(u"Notes Pay within a week"_s));
    EXPECT_TRUE(fullRoll.contains(u"Diagnosis: Flu"_s));
    EXPECT_TRUE(fullRoll.contains(u"Pay within a week"_s));
}

TEST(InvoicePdf, InvoiceWithoutItemsPrintsTheTableHeaderAloneAndNoItemBlocks)
{
    const Invoice empty = numbered({});
    // In the expected text the first "Total" is the last column heading and the second starts the
    // total line; finding them side by side shows that no row was printed between them.
    EXPECT_TRUE(PdfReader(InvoicePdfService::buildA4(empty, clinic, printedAt))
                    .text(0)
                    .contains(u"Item Qty Unit Price Total Total: Rs 4,000"_s));
    const QString roll = PdfReader(InvoicePdfService::buildThermalReceipt(empty, clinic, printedAt)).text(0);
    // An item's quantity line holds this pattern, as in "3 x Rs 1,500", so its absence means no
    // item block was printed.
    EXPECT_FALSE(roll.contains(u" x Rs"_s));
    EXPECT_TRUE(roll.contains(u"TOTAL Rs 4,000"_s));
}

TEST(InvoicePdf, ReceiptIsOneRollPageThatGrowsWithItsItems)
{
    QList<InvoiceItem> many;
    for (int i = 1; i <= 40; ++i)
        many.append(invoiceItem(u"Service %1"_s.arg(i), 1, 100));
    const PdfReader shortReceipt(InvoicePdfService::buildThermalReceipt(
        numbered({ invoiceItem(u"Consultation"_s, 3, 1500) }), clinic, printedAt));
    const PdfReader longReceipt(InvoicePdfService::buildThermalReceipt(numbered(many), clinic, printedAt));

    // Pointers, because an initializer list would copy its elements and a PdfReader cannot be
    // copied.
    for (const PdfReader *pdf : { &shortReceipt, &longReceipt }) {
        ASSERT_EQ(pdf->pageCount(), 1);
        EXPECT_NEAR(pdf->pageSize(0).width(), 226.77, 0.5);
    }
    // The long receipt has 39 items more than the short one, so it must be over 39 * 19 = 741
    // points taller.
    EXPECT_GT(longReceipt.pageSize(0).height(), shortReceipt.pageSize(0).height() + 39 * 19);
    const QString text = shortReceipt.text(0);
    for (const QString &expected :
        { u"Shifa Care Clinic 14 Mar 2025, 09:30 AM"_s, u"Invoice: INV-2025-0042"_s, u"Status: PAID"_s,
            u"TOTAL Rs 4,000"_s, u"Authorized Signature Thank you!"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The item's quantity line at the left edge, its total at the right one.
    EXPECT_NEAR(shortReceipt.find(0, u"3 x Rs 1,500"_s).left(), 8.5, 1);
    EXPECT_NEAR(shortReceipt.find(0, u"Rs 4,500"_s).right(), 227 - 8.5, 1);
    EXPECT_EQ(longReceipt.count(u"Service "_s), 40);
}

TEST(InvoicePdf, LongInvoiceContinuesOnASecondPageWithNothingLeftOff)
{
    QList<InvoiceItem> lines;
    // Numbers are padded to two digits, "Line01" to "Line60", since a plain "Line1" would also be
    // counted inside "Line10".
    for (int i = 1; i <= 60; ++i)
        lines.append(invoiceItem(u"Line%1"_s.arg(i, 2, 10, QChar(u'0')), 1, 100 + i));
    const PdfReader pdf(InvoicePdfService::buildA4(numbered(lines), clinic, printedAt));

    ASSERT_EQ(pdf.pageCount(), 2);
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(pdf.count(u"Line%1"_s.arg(i, 2, 10, QChar(u'0'))), 1) << i;
    EXPECT_TRUE(pdf.text(1).startsWith(u"Item Qty Unit Price Total"_s));
    EXPECT_TRUE(pdf.text(1).contains(u"Total: Rs 4,000"_s));
    EXPECT_TRUE(pdf.text(1).contains(u"Authorized Signature"_s));
}

} // namespace
