#include "pdf_reader.h"
#include "pdf_samples.h"

#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/prescription_pdf_service.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::clinic;
using tovira::test::PdfReader;
using tovira::test::printedAt;

namespace {

// Names as staff type them, an emoji between two words: the words around it must stand apart
// with the emoji drawn between them, not closed up as if it had never been typed.
const QString syrup = u"Honey Syrup 🍯 Kids"_s;
const QString vitamin = u"Vitamin C 🍊 Drops"_s;

Invoice invoiceNaming(const QString &name)
{
    return test::invoiceOf({ test::invoiceItem(name, 1, 250) }, printedAt, [](Invoice::Fields &f) {
        f.invoiceNumber = u"INV-2025-0042"_s;
        f.totalAmount = 250;
        f.status = u"paid"_s;
    });
}

Prescription prescriptionNaming(const QString &medicine)
{
    return test::prescriptionOf(
        { test::prescriptionLine(medicine, [](PrescriptionItem::Fields &f) { f.dosage = u"5 ml"_s; }) },
        printedAt);
}

/// The name's words read back whole, with room between the two around the emoji and colour
/// drawn in that room.
void expectEmojiDrawnBetween(const PdfReader &pdf, const QString &before, const QString &after)
{
    const QRectF left = pdf.find(0, before);
    const QRectF right = pdf.find(0, after);
    ASSERT_FALSE(left.isEmpty()) << before.toStdString() << " in: " << pdf.text(0).toStdString();
    ASSERT_FALSE(right.isEmpty()) << after.toStdString() << " in: " << pdf.text(0).toStdString();
    ASSERT_LT(std::abs(left.center().y() - right.center().y()), 2) << "the name stays on one line";
    const QRectF gap(left.right(), left.top(), right.left() - left.right(), left.height());
    // An emoji and the blanks beside it: far wider than the two blanks alone.
    EXPECT_GT(gap.width(), left.height()) << "the name closed up where the emoji was";
    EXPECT_GT(pdf.colouredSamples(0, gap), 4) << "nothing is drawn where the emoji stands";
}

TEST(EmojiNames, InvoiceLinesDrawTheEmojiOfTheirItemNames)
{
    const Invoice invoice = invoiceNaming(syrup);
    {
        SCOPED_TRACE("A4");
        expectEmojiDrawnBetween(
            PdfReader(InvoicePdfService::buildA4(invoice, clinic, printedAt)), u"Syrup"_s, u"Kids"_s);
    }
    {
        SCOPED_TRACE("roll");
        expectEmojiDrawnBetween(PdfReader(InvoicePdfService::buildThermalReceipt(invoice, clinic, printedAt)),
            u"Syrup"_s, u"Kids"_s);
    }
}

TEST(EmojiNames, PrescriptionLinesDrawTheEmojiOfTheirMedicineNames)
{
    const Prescription rx = prescriptionNaming(vitamin);
    {
        SCOPED_TRACE("A4");
        expectEmojiDrawnBetween(PdfReader(PrescriptionPdfService::buildA4(
                                    clinic, std::nullopt, test::samplePatient(), rx, printedAt)),
            u"C"_s, u"Drops"_s);
    }
    {
        SCOPED_TRACE("roll");
        expectEmojiDrawnBetween(PdfReader(PrescriptionPdfService::buildThermalReceipt(
                                    clinic, std::nullopt, test::samplePatient(), rx, printedAt)),
            u"C"_s, u"Drops"_s);
    }
}

} // namespace
